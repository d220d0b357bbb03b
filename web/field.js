// The keyboard's text field, kept as a text field keeps its text. While the
// program reads a line the field holds that line, so that a phone's
// keyboard sees the word before it (it puts a space before a swiped word,
// corrects a word, deletes through the text); what changes there becomes
// the program's keys: an erase for each character taken back, then the new
// text typed. The program's own line editor does the editing. At a prompt
// that takes one key the field is emptied after each. Text an input method
// is still composing is no key yet: it shows at the cursor until committed.
import { textBytes } from './keys.js';

const erase = '\x7f';  // what Backspace sends, the line editor's erase
// Made at the first erase, not at load: a segmenter costs the browser its
// break rules, some milliseconds before the prompt.
let segmenter;

// The characters as one erase takes them back: a letter and its marks, a
// flag, an emoji sequence each one.
export function characters(text) {
  segmenter ??= typeof Intl.Segmenter === 'function' ? new Intl.Segmenter() : null;
  return segmenter ? Array.from(segmenter.segment(text), (s) => s.segment) : [...text];
}

// The keys that make the line `after` of the line `before`.
export function changeKeys(before, after) {
  if (after.startsWith(before)) return after.slice(before.length);
  const was = characters(before);
  const now = characters(after);
  let same = 0;
  while (same < was.length && same < now.length && was[same] === now[same]) ++same;
  return erase.repeat(was.length - same) + now.slice(same).join('');
}

// The line after a key typed on the keyboard itself (its text, as keys.js
// gives it), as the line editor takes it: Enter and the end of file end
// the line, the erases take back, the cursor keys have no place in a line.
export function lineAfterKey(line, key) {
  switch (key) {
    case '\r': case '\x04': case '\x15': return '';
    case '\x7f': case '\b': return characters(line).slice(0, -1).join('');
    case '\x17': return line.replace(/[^ \t]*[ \t]*$/, '');
    default: return key.startsWith('\x1b[') ? line : line + key;
  }
}

// The field without the text being composed in it (at its end, where the
// caret is kept, or else where it last stands).
function withoutComposed(value, composed) {
  if (composed === '') return value;
  if (value.endsWith(composed)) return value.slice(0, -composed.length);
  const at = value.lastIndexOf(composed);
  return at < 0 ? value : value.slice(0, at) + value.slice(at + composed.length);
}

// field: the textarea; type(bytes): to the program; showComposed(text): at
// the cursor, '' for none.
export function createField(field, { type, showComposed }) {
  let lineRead = false;  // the program reads a line (else one key at a time)
  let line = '';         // the line as the program has it from here
  let composed = null;   // what the input method is composing, or null

  function typeText(text) {
    if (text !== '') type(textBytes(text));
  }

  // A new value cancels a composition, as it does in the browser.
  function hold(text) {
    line = text;
    if (composed !== null || field.value !== text) field.value = text;
    composed = null;
    showComposed('');
    field.setSelectionRange(text.length, text.length);
  }

  // What the field holds now, as keys.
  function follow() {
    if (!lineRead) {
      // one key at a time: the first character composed is a key at once
      if (field.value !== '') {
        typeText(field.value);
        hold('');
      }
      return;
    }
    const committed = composed === null ? field.value : withoutComposed(field.value, composed);
    typeText(changeKeys(line, committed));
    // A line end in the field ends the line; what follows starts the next.
    const rest = committed.split(/\r\n|\n|\r/).at(-1);
    if (rest !== committed) hold(rest);
    else line = committed;
    showComposed(composed ?? '');
  }

  field.addEventListener('compositionstart', () => { composed = ''; });
  field.addEventListener('compositionupdate', (e) => { composed = e.data; });
  field.addEventListener('compositionend', () => {
    composed = null;
    follow();
  });
  field.addEventListener('input', follow);
  field.addEventListener('beforeinput', (e) => {
    if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
      e.preventDefault();
      enter();
    } else if (e.inputType === 'deleteContentBackward' && !lineRead) {
      // nothing in the field to delete: the erase is a key
      e.preventDefault();
      type(textBytes(erase));
    }
  });

  // Enter while a word is composed: the word, then Enter.
  function enter() {
    composed = null;
    follow();
    typeText('\r');
    hold('');
  }

  return {
    enter,
    // A key typed on the keyboard itself (text as keys.js gives it).
    key(text) {
      if (lineRead) hold(lineAfterKey(line, text));
      type(textBytes(text));
    },
    // Text that arrives whole (a paste).
    paste(text) {
      type(textBytes(text));
      if (lineRead) hold((line + text).split(/\r\n|\n|\r/).at(-1));
    },
    // At every screen the program shows: what it reads now. A read of
    // another kind starts with an empty field.
    reading(line) {
      if (line === lineRead) return;
      lineRead = line;
      hold('');
    },
    // A new run: nothing typed yet.
    reset() {
      lineRead = false;
      hold('');
    },
  };
}
