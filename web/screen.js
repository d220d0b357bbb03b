// The PC's text screen in the page: 25 row elements of text, their colours
// and blink as classes, the underline cursor, and a size that fits the
// window both ways, the PC's shape kept.
const columns = 80;
const rows = 25;

// Each cell is three words: the glyph (0 in the right half of a wide one),
// the attribute, and where the rest of its cluster (the marks, a flag's
// second half, an emoji sequence) starts in `clusters`, from 1 (0 for none).
// Each rest there ends with 0.
const words = 3;

// A blank on black: it shows as the screen's own ground.
function blank(cells, i) {
  return cells[i] === 32 && cells[i + 2] === 0 && (cells[i + 1] & 0x70) === 0;
}

// The spans of one row: runs of cells with the same attribute. The blanks
// on black that end the row are left out, as the ground shows the same:
// the page has that much less text to lay out.
function rowSpans(cells, clusters, r) {
  const first = r * columns * words;
  let end = columns;
  while (end > 0 && blank(cells, first + (end - 1) * words)) --end;
  const runs = [];
  let attribute = -1;
  let codes = [];
  for (let c = 0; c < end; ++c) {
    const i = first + c * words;
    if (cells[i] === 0) continue;  // drawn by the wide glyph to its left
    if ((cells[i + 1] & 0xff) !== attribute) {
      if (codes.length > 0) runs.push({ attribute, text: String.fromCodePoint(...codes) });
      attribute = cells[i + 1] & 0xff;
      codes = [];
    }
    codes.push(cells[i]);
    for (let k = cells[i + 2] - 1; cells[i + 2] && clusters[k]; ++k) codes.push(clusters[k]);
  }
  if (codes.length > 0) runs.push({ attribute, text: String.fromCodePoint(...codes) });
  return runs;
}

function className(attribute) {
  const names = [`c${attribute & 0x0f}`, `g${(attribute >> 4) & 0x07}`];
  if (attribute & 0x80) names.push('blink');
  return names.join(' ');
}

// root: the screen's element; field: the keyboard's, kept at the cursor so
// that an input method's window opens there and the browser brings the
// cursor row into sight above a phone's keyboard.
export function createScreen(root, field) {
  const rowElements = [];
  const drawn = [];  // what each row element shows, to redraw only changes
  for (let r = 0; r < rows; ++r) {
    const row = document.createElement('div');
    row.className = 'row';
    root.append(row);
    rowElements.push(row);
    drawn.push('');
  }
  const cursor = document.createElement('div');
  cursor.className = 'cursor';
  cursor.setAttribute('aria-hidden', 'true');
  root.append(cursor);
  // Text an input method composes, at the cursor and underlined, as
  // terminals show it: not the program's yet.
  const composed = document.createElement('div');
  composed.className = 'composed c7 g0';
  composed.hidden = true;
  root.append(composed);

  // The text is laid out at one font size, whose character width is
  // measured, and the whole screen is scaled to the window's width: a
  // glyph's width at other sizes would be rounded differently. Measured at
  // the first fit, once the browser has laid the page out for its first
  // frame: a layout asked for now would hold up the program's start.
  const probe = document.createElement('span');
  probe.textContent = 'M'.repeat(columns);
  probe.style.cssText = 'position:absolute;visibility:hidden';
  root.append(probe);
  let cell = 0;
  function measure() {
    cell = probe.getBoundingClientRect().width / columns;
    root.style.setProperty('--cell', `${cell}px`);
    probe.remove();
  }
  // As large as the window allows either way, centred across: all 25 rows
  // in sight on a laptop's wide screen as on a phone's narrow one.
  // What else the page shows (the end notice) keeps its room below.
  const box = root.parentElement;
  const page = box.parentElement;
  let scale = 1;
  let left = 0;
  let at = { column: 1, row: 1 };
  function placeField() {
    field.style.left = `${left + (at.column - 1) * cell * scale}px`;
    field.style.top = `${(at.row - 1) * 2 * cell * scale}px`;
  }
  // The layout viewport's height (the window's), not the visual viewport's:
  // a pinch zoom enlarges the screen rather than refit it smaller.
  function fit() {
    if (cell === 0) measure();
    const width = box.clientWidth;
    const others = page.offsetHeight - box.offsetHeight;
    const height = document.documentElement.clientHeight - others;
    scale = Math.min(width / (columns * cell), height / (rows * 2 * cell));
    left = Math.max(0, (width - columns * cell * scale) / 2);
    root.style.transform = `translate(${left}px, 0) scale(${scale})`;
    box.style.height = `${rows * 2 * cell * scale}px`;
    placeField();
  }
  // First called after the first layout, before the first paint.
  new ResizeObserver(fit).observe(box);
  new ResizeObserver(fit).observe(page);
  window.addEventListener('resize', fit);
  // A phone's keyboard covers the lower rows: the cursor row is scrolled
  // into what is left in sight.
  // A pinch (the scale changed) goes where the person takes it.
  const view = window.visualViewport;
  let zoom = view?.scale;
  view?.addEventListener('resize', () => {
    const pinched = view.scale !== zoom;
    zoom = view.scale;
    const row = cursor.getBoundingClientRect();
    if (!pinched && (row.bottom > view.offsetTop + view.height || row.top < view.offsetTop)) {
      cursor.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    }
  });

  // Returns each row's text, its blank end left off.
  function draw(cells, clusters, column, row, cursorVisible) {
    const texts = [];
    for (let r = 0; r < rows; ++r) {
      const runs = rowSpans(cells, clusters, r);
      texts.push(runs.map((run) => run.text).join('').trimEnd());
      const key = runs.map((run) => `${run.attribute}:${run.text}`).join('\0');
      if (key === drawn[r]) continue;
      drawn[r] = key;
      rowElements[r].replaceChildren(...runs.map((run) => {
        const span = document.createElement('span');
        span.className = className(run.attribute);
        if (run.attribute & 0x80) span.append(Object.assign(document.createElement('span'), { textContent: run.text }));
        else span.textContent = run.text;
        return span;
      }));
    }
    cursor.hidden = !cursorVisible;
    for (const element of [cursor, composed]) {
      element.style.setProperty('--column', column - 1);
      element.style.setProperty('--row', row - 1);
    }
    at = { column, row };
    placeField();
    // The PC's cursor takes the colour of the character under it.
    const under = cells[((row - 1) * columns + column - 1) * words + 1] & 0x0f;
    cursor.className = `cursor c${under}`;
    return texts;
  }

  function showComposed(text) {
    composed.textContent = text;
    composed.hidden = text === '';
    root.classList.toggle('composing', text !== '');
  }

  return { draw, showComposed };
}
