// One run of the program in its own page: the clock fixed before load, the
// screen read back from the page's rows, and waits on the page's state.
import assert from 'node:assert/strict';
import { baseTime } from './model.mjs';
import * as texts from './texts.mjs';

const patience = 60_000;  // a loaded machine; every wait ends on state, not time

// What the page made itself (the worker's script) is not asked of the site;
// the icons (the tab's, an installed page's) the browser fetches when it
// likes.
export const icons = ['icon.svg', 'icon-192.png', 'icon-512.png', 'icon-maskable.png'];
const fromSite = (url) => !url.startsWith('data:') && !url.startsWith('blob:') &&
  !icons.some((icon) => url.endsWith(`/${icon}`));

export async function openSession(browser, url, { time = baseTime, viewport } = {}) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  await page.emulateTimezone('UTC');
  // The program's time() reads Date.now(); the delays use their own clocks.
  await page.evaluateOnNewDocument((ms) => { Date.now = () => ms; }, time * 1000);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  await page.goto(url);
  await waitForState(page, 'waiting', texts.namePrompt);
  let loaded = requests.length;
  return {
    page,
    loadedFiles: () => requests.slice(0, loaded).filter(fromSite),
    // A reload is a load like the first: it may fetch the site again.
    async reload() {
      await page.reload();
      await waitForState(page, 'waiting', texts.namePrompt);
      loaded = requests.length;
    },
    // Nothing was asked for after load, nothing was stored, nothing failed.
    async close() {
      try {
        assert.deepEqual(requests.slice(loaded).filter(fromSite), []);
        assert.deepEqual(await page.evaluate(() => [localStorage.length, sessionStorage.length, document.cookie]),
          [0, 0, '']);
        assert.deepEqual(errors, []);
      } finally {
        await page.close();
      }
    },
  };
}

export function screenRows(page) {
  return page.$$eval('#screen .row', (rows) => rows.map((row) => row.textContent.trimEnd()));
}

// Until the program is in `state` ('waiting': for a key; 'running';
// 'ended') and, if given, a row reads `text`.
export async function waitForState(page, state, text = null) {
  await page.waitForFunction((wanted, row) => {
    const screen = document.getElementById('screen');
    return screen.dataset.state === wanted &&
      (row === null || [...screen.querySelectorAll('.row')].some((r) => r.textContent.trimEnd() === row));
  }, { polling: 'mutation', timeout: patience }, state, text);
}

// Until the screen's last rows that are not blank are `rows`, and the
// program waits for a key.
export async function waitForEnding(page, rows) {
  await page.waitForFunction((wanted) => {
    const screen = document.getElementById('screen');
    const shown = [...screen.querySelectorAll('.row')].map((r) => r.textContent.trimEnd()).filter((t) => t !== '');
    return screen.dataset.state === 'waiting' && JSON.stringify(shown.slice(-wanted.length)) === JSON.stringify(wanted);
  }, { polling: 'mutation', timeout: patience }, rows);
}

// Until some row, whichever, reads `text`.
export async function waitForAnyRow(page, text) {
  await page.waitForFunction((row) => [...document.querySelectorAll('#screen .row')]
    .some((r) => r.textContent.trimEnd() === row), { polling: 'mutation', timeout: patience }, text);
}

// How the text shows: its colour, and whether it blinks (an animation of it
// or of its glyphs that takes them away, by colour or opacity, and gives
// them back).
export function styleOf(page, text) {
  return page.evaluate((wanted) => {
    for (const span of document.querySelectorAll('#screen .row > span')) {
      if (!span.textContent.includes(wanted)) continue;
      const blinks = span.getAnimations({ subtree: true }).some((a) => a.playState === 'running' &&
        a.effect.getKeyframes().some((k) => k.color === 'rgba(0, 0, 0, 0)' || k.color === 'transparent' ||
          Number(k.opacity) === 0));
      return { colour: getComputedStyle(span).color, blinks };
    }
    return null;
  }, text);
}

// The cursor as drawn: shown or not, and the cell it underlines.
export function cursorOf(page) {
  return page.evaluate(() => {
    const screen = document.getElementById('screen').getBoundingClientRect();
    const element = document.querySelector('#screen .cursor');
    if (getComputedStyle(element).display === 'none') return { shown: false };
    const box = element.getBoundingClientRect();
    const cell = screen.width / 80;
    const rowHeight = 2 * cell;  // 8x16 cells
    const row = Math.floor((box.top - screen.top) / rowHeight) + 1;
    const inCell = box.top - screen.top - (row - 1) * rowHeight;
    return {
      shown: true,
      column: Math.round((box.left - screen.left) / cell) + 1,
      row,
      // a thin bar in the lower half of the cell, a cell wide
      underline: box.height <= rowHeight / 4 && inCell >= rowHeight / 2 && Math.abs(box.width - cell) < 1,
    };
  });
}

export const palette = {
  green: 'rgb(0, 170, 0)',
  red: 'rgb(170, 0, 0)',
  lightGrey: 'rgb(170, 170, 170)',
};

// The name typed and the menu waiting for its key.
export async function toMenu(page, name = 'Ivan') {
  await page.keyboard.type(name);
  await page.keyboard.press('Enter');
  await waitForEnding(page, texts.menuRows);
}

// Text an input method is composing, as the screen shows it at the cursor:
// its text, the cell it starts at, and whether it is underlined; null when
// none shows.
export function composedOf(page) {
  return page.evaluate(() => {
    const element = document.querySelector('#screen .composed');
    if (!element || getComputedStyle(element).display === 'none' || element.textContent === '') return null;
    const screen = document.getElementById('screen').getBoundingClientRect();
    const box = element.getBoundingClientRect();
    const cell = screen.width / 80;
    return {
      text: element.textContent,
      column: Math.round((box.left - screen.left) / cell) + 1,
      row: Math.round((box.top - screen.top) / (2 * cell)) + 1,
      underlined: getComputedStyle(element).textDecorationLine.includes('underline'),
    };
  });
}

// The colours the page shows at points (CSS pixels of the window, at a
// device scale of 1), read from a screenshot: what a person sees, whatever
// painted it. [r, g, b] each.
export async function pixelsAt(page, points) {
  const png = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async (data, at) => {
    const image = await createImageBitmap(await (await fetch(`data:image/png;base64,${data}`)).blob());
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return at.map(([x, y]) => [...context.getImageData(Math.floor(x), Math.floor(y), 1, 1).data.slice(0, 3)]);
  }, png, points);
}

// A colour as the page's style gives it ('CanvasText', '#55f'): [r, g, b].
export function colourOf(page, colour) {
  return page.evaluate((c) => {
    const probe = document.createElement('div');
    probe.style.color = c;
    document.body.append(probe);
    const [r, g, b] = getComputedStyle(probe).color.match(/\d+/g).map(Number);
    probe.remove();
    return [r, g, b];
  }, colour);
}
