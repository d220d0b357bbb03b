// Runs the program in the page: its screen drawn at every wait, the keys
// typed handed to it, and a new run when one has ended.
import { createField } from './field.js';
import { composes, keyText, textBytes } from './keys.js';
import { loadGlue, loadProgram } from './load.js';
import { createAnnouncer } from './said.js';
import { createScreen } from './screen.js';
import { allowSound, ring } from './sound.js';

const screenElement = document.getElementById('screen');
const keysElement = document.getElementById('keys');
const endedElement = document.getElementById('ended');
const endedText = document.getElementById('ended-text');
const againButton = document.getElementById('again');
const fullScreenButton = document.getElementById('full-screen');
const hint = document.getElementById('hint');
const screen = createScreen(screenElement, keysElement);
const announce = createAnnouncer(document.getElementById('said'));

// The program's delays sleep on a worker's timers: a tab in the background
// slows the page's own to one a second or less, a worker's not. Made from
// this source, so that a page opened from disk has it too; and at the first
// delay, not before the prompt.
function timerWorker() {
  onmessage = ({ data: { id, ms } }) => {
    setTimeout(() => postMessage(id), ms);
  };
}
let timer = null;
const sleepers = new Map();
let lastSleeper = 0;
function startTimer() {
  timer = new Worker(URL.createObjectURL(new Blob([`(${timerWorker})()`], { type: 'text/javascript' })));
  timer.onmessage = ({ data: id }) => {
    sleepers.get(id)?.();
    sleepers.delete(id);
  };
}

let typed = [];     // bytes typed and not yet taken by the program
let wake = null;    // settles the program's wait for a key
let running = false;
let bells = 0;

function type(bytes) {
  if (!running) return;
  hint.hidden = true;
  for (const byte of bytes) typed.push(byte);  // a paste of any size
  if (wake) wake(true);
}

const field = createField(keysElement, { type, showComposed: screen.showComposed });

// What the program's console (console/web/page.cpp) calls.
const page = {
  show(cells, clusters, column, row, cursorVisible, newBells, lineRead) {
    field.reading(lineRead);
    screenElement.dataset.read = lineRead ? 'line' : 'key';
    announce(screen.draw(cells, clusters, column, row, cursorVisible));
    if (newBells > 0) {
      bells += newBells;
      screenElement.dataset.bells = bells;
      ring(newBells);
    }
  },
  takeKeys(buffer) {
    const n = Math.min(buffer.length, typed.length);
    buffer.set(typed.splice(0, n));
    return n;
  },
  waitKeys(timeout) {
    setTimeout(keepForOffline);  // after the prompt is up, not before it
    return new Promise((resolve) => {
      let timer = null;
      screenElement.dataset.state = 'waiting';
      wake = (got) => {
        wake = null;
        clearTimeout(timer);
        screenElement.dataset.state = 'running';
        resolve(got);
      };
      if (timeout >= 0) timer = setTimeout(() => wake(false), timeout);
    });
  },
  sleep(ms) {
    return new Promise((resolve) => {
      lastSleeper += 1;
      sleepers.set(lastSleeper, resolve);
      if (!timer) startTimer();
      timer.postMessage({ id: lastSleeper, ms });
    });
  },
  ended() { finish('The program has ended.'); },
};

function finish(text) {
  running = false;
  typed = [];
  screenElement.dataset.state = 'ended';
  endedText.textContent = text;
  endedElement.hidden = false;
  againButton.focus({ preventScroll: true });  // the screen stays in sight
}

async function start() {
  endedElement.hidden = true;
  typed = [];
  field.reset();
  running = true;
  screenElement.dataset.state = 'running';
  // Text typed before anything was tapped goes to the keyboard's field too.
  // Where the focus is nowhere, as when the page has just loaded, the keys
  // reach the program as they are and the field's autofocus takes the
  // focus at the first frame: a focus now would lay the page out first.
  if (document.activeElement === document.body) {
    requestAnimationFrame(() => {
      if (running && document.activeElement === document.body) keysElement.focus({ preventScroll: true });
    });
  } else {
    keysElement.focus({ preventScroll: true });
  }
  const failed = (error) => finish(`The program could not start: ${error}`);
  let createServisy;
  try {
    ({ default: createServisy } = await loadGlue());
  } catch (error) {
    failed(error);
    return;
  }
  createServisy({
    page,
    instantiateWasm(imports, receive) {
      loadProgram().then((module) => WebAssembly.instantiate(module, imports)).then(receive, failed);
      return {};
    },
    onAbort: (what) => finish(`The program stopped: ${what}`),
    // The runtime stops a program by a throw once main has returned: here
    // it has only paused at its first wait for a key, and its end is told
    // by page.ended. The throw would cost a millisecond before the prompt.
    quit() {},
  }).catch(failed);
}

// Keys go to the program while the focus is on the screen or nowhere; on
// the page's buttons they are the buttons'.
document.addEventListener('keydown', (e) => {
  if (!running || e.target.closest?.('button')) return;
  allowSound();
  // Enter while a phone's keyboard composes a word (a Mac's input method
  // takes its own Enter, keyCode 229).
  if (e.key === 'Enter' && e.isComposing && e.keyCode !== 229) {
    e.preventDefault();
    field.enter();
    return;
  }
  if (composes(e)) return;
  const text = keyText(e);
  if (text === null) return;
  e.preventDefault();
  field.key(text);
});
document.addEventListener('paste', (e) => {
  field.paste(e.clipboardData.getData('text'));
  e.preventDefault();
});

// A phone's on-screen keyboard comes up for a text field: a tap anywhere
// but on a button focuses one, and what it types arrives as input, not as
// key events. Until the first key a touch screen says so.
document.addEventListener('click', (e) => {
  allowSound();
  if (running && !e.target.closest('button')) keysElement.focus({ preventScroll: true });
});
hint.hidden = !matchMedia('(pointer: coarse)').matches;

// The whole screen for the PC's: the browser's own Escape leaves it.
if (document.fullscreenEnabled) {
  fullScreenButton.hidden = false;
  fullScreenButton.addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  });
  document.addEventListener('fullscreenchange', () => {
    fullScreenButton.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    if (running) keysElement.focus({ preventScroll: true });
  });
}
againButton.addEventListener('click', start);
// Keys typed before this script ran went to the keyboard's field (index.html
// gives it the focus): they are the program's first.
const typedEarly = keysElement.value;
start();
if (typedEarly !== '') type(textBytes(typedEarly));

// Kept for a visit without the network (sw.js), once the program is up, so
// that keeping it does not slow the first start; a page opened from disk
// has none to keep.
let kept = false;
function keepForOffline() {
  if (kept || !('serviceWorker' in navigator) || !location.protocol.startsWith('http')) return;
  kept = true;
  navigator.serviceWorker.register('sw.js').catch(() => {});
}
