// A key event as the bytes an xterm sends for it, so that the program's own
// key decoder and line editor meet the same input as in a terminal. Keys
// the program never asks for stay the browser's: the function keys, Alt
// and Meta shortcuts, Ctrl with anything but the line editing keys, and
// Shift+Tab.
const encoder = new TextEncoder();

const named = {
  Enter: '\r', Backspace: '\x7f', Escape: '\x1b', Tab: '\t',
  ArrowUp: '\x1b[A', ArrowDown: '\x1b[B', ArrowRight: '\x1b[C', ArrowLeft: '\x1b[D',
  Home: '\x1b[H', End: '\x1b[F', Insert: '\x1b[2~', Delete: '\x1b[3~',
  PageUp: '\x1b[5~', PageDown: '\x1b[6~',
};

// Ctrl with these, by where the key is (a Russian layout reports Ctrl+U as
// "г"): the line editing of Backspace, word erase, kill and end of file.
const editingCtrl = new Set(['KeyH', 'KeyW', 'KeyU', 'KeyD']);

// The character a key gives without modifiers on a US layout, from where it
// is: "KeyA" gives "a", "Digit1" gives "1"; null for the others.
function plainAt(code) {
  if (/^Key[A-Z]$/.test(code)) return code.slice(3).toLowerCase();
  if (/^Digit[0-9]$/.test(code)) return code.slice(5);
  return null;
}

// The xterm form of a named key with Shift or Ctrl held: "ESC [ 1 ; 5 A",
// "ESC [ 3 ; 5 ~".
function withModifiers(sequence, e) {
  const m = 1 + (e.shiftKey ? 1 : 0) + (e.ctrlKey ? 4 : 0);
  if (m === 1 || !sequence.startsWith('\x1b[')) return sequence;
  const body = sequence.slice(2);
  const final = body.at(-1);
  const number = body.slice(0, -1) || '1';
  return `\x1b[${number};${m}${final}`;
}

// The text of the bytes for a keydown (an object with key, code, ctrlKey,
// altKey, metaKey, shiftKey), or null when the key is none of the
// program's.
export function keyText(e) {
  if (e.metaKey) return null;
  const character = [...e.key].length === 1;
  if (e.altKey) {
    // AltGr (Ctrl+Alt as Windows reports it) and Mac's Option: a character
    // of the layout; Alt with a plain key is the browser's.
    if (character && e.key.toLowerCase() !== plainAt(e.code)) return e.key;
    return null;
  }
  // Shift+Tab takes the focus off the screen, as on any page.
  if (e.key === 'Tab' && e.shiftKey) return null;
  if (Object.hasOwn(named, e.key)) {
    if (e.ctrlKey && !named[e.key].startsWith('\x1b[')) return null;
    return withModifiers(named[e.key], e);
  }
  // one character: "a", "Ж", or an astral one in two UTF-16 units
  if (!character) return null;
  if (e.ctrlKey) {
    if (!editingCtrl.has(e.code)) return null;
    return String.fromCharCode(e.code.charCodeAt(3) - 64);
  }
  return e.key;
}

export function keyBytes(e) {
  const text = keyText(e);
  return text === null ? null : encoder.encode(text);
}

// A keydown that belongs to an input method's composition, not a key: the
// letter a Mac's input method composes with (keyCode 229, isComposing), a
// key Windows' input method takes ("Process"), a dead key. Its text comes
// with the composition.
export function composes(e) {
  return e.isComposing || e.keyCode === 229 || e.key === 'Process' || e.key === 'Dead';
}

// Text that arrives whole (a phone's keyboard, a paste): line ends as Enter.
export function textBytes(text) {
  return encoder.encode(text.replace(/\r\n|\n/g, '\r'));
}
