// A key event as the bytes an xterm sends for it, so that the program's own
// key decoder and line editor meet the same input as in a terminal.
const encoder = new TextEncoder();

const named = {
  Enter: '\r', Backspace: '\x7f', Escape: '\x1b', Tab: '\t',
  ArrowUp: '\x1b[A', ArrowDown: '\x1b[B', ArrowRight: '\x1b[C', ArrowLeft: '\x1b[D',
  Home: '\x1b[H', End: '\x1b[F', Insert: '\x1b[2~', Delete: '\x1b[3~',
  PageUp: '\x1b[5~', PageDown: '\x1b[6~',
  F1: '\x1bOP', F2: '\x1bOQ', F3: '\x1bOR', F4: '\x1bOS',
  F5: '\x1b[15~', F6: '\x1b[17~', F7: '\x1b[18~', F8: '\x1b[19~',
  F9: '\x1b[20~', F10: '\x1b[21~', F11: '\x1b[23~', F12: '\x1b[24~',
};

// Ctrl with these stays the browser's: copy, paste, cut.
const browserCtrl = new Set(['c', 'v', 'x']);

// The bytes for a keydown (an object with key, ctrlKey, altKey, metaKey,
// shiftKey), or null when the key is none of the program's.
export function keyBytes(e) {
  if (e.metaKey || e.altKey) return null;
  if (e.key === 'Tab' && e.shiftKey) return encoder.encode('\x1b[Z');
  if (Object.hasOwn(named, e.key)) return encoder.encode(named[e.key]);
  // one character: "a", "Ж", or an astral one in two UTF-16 units
  if ([...e.key].length !== 1) return null;
  if (e.ctrlKey) {
    const c = e.key.toLowerCase();
    if (c < 'a' || c > 'z' || browserCtrl.has(c)) return null;
    return Uint8Array.of(c.charCodeAt(0) - 96);
  }
  return encoder.encode(e.key);
}

// Text that arrives whole (a phone's keyboard, a paste): line ends as Enter.
export function textBytes(text) {
  return encoder.encode(text.replace(/\r\n|\n/g, '\r'));
}
