// What a screen reader says of the screen: only what is new on it, not the
// rows a keystroke or a scroll has redrawn.

// The text new in `after` (25 row texts) against `before`: for the scroll
// that explains the change best, each row's added end, or the whole row
// where it was written over. Rows only shortened (a rub-out) say nothing.
export function newText(before, after) {
  let best = null;
  for (let scroll = 0; scroll < after.length; ++scroll) {
    const lines = [];
    let length = 0;
    after.forEach((row, i) => {
      const old = before[i + scroll] ?? '';
      if (row === old || old.startsWith(row)) return;
      const added = row.startsWith(old) ? row.slice(old.length) : row;
      lines.push(added);
      length += added.length;
    });
    if (best === null || length < best.length) best = { lines, length };
    if (length === 0) break;
  }
  return best.lines.join('\n');
}

// Appends what is new to the live region `element`, keeping its last few.
export function createAnnouncer(element) {
  let before = [];
  return (rows) => {
    const text = newText(before, rows);
    before = rows;
    if (text === '') return;
    const line = document.createElement('div');
    line.textContent = text;
    element.append(line);
    while (element.childElementCount > 50) element.firstElementChild.remove();
  };
}
