// What the page shows at any size and in any theme, each page at the front
// as a person sees it: the screen's fit, a pinch zoom, read from the pixels
// where a layout's numbers could say one thing and the paint another (the
// focus outline, the cursor in a contrast theme), and what blinking costs.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { hiddenNumber } from '../../harness/web/model.mjs';
import { colourOf, cursorOf, pixelsAt, toMenu, waitForState } from '../../harness/web/session.mjs';
import * as texts from '../../harness/web/texts.mjs';
import { withSession } from './fixture.mjs';

const screenBox = (page) => page.evaluate(() => {
  const r = document.getElementById('screen').getBoundingClientRect();
  return { left: r.left, top: r.top, width: r.width, height: r.height };
});
// The next frame drawn after what has happened so far (a resize's events
// come before it).
const nextFrame = (page) => page.evaluate(() => new Promise((resolve) => {
  requestAnimationFrame(() => requestAnimationFrame(resolve));
}));

describe('the page in sight at every size and in every theme', () => {
  for (const viewport of [{ width: 1366, height: 768 }, { width: 1920, height: 1080 }, { width: 390, height: 844 },
    { width: 844, height: 390 }, { width: 1536, height: 730 }, { width: 1024, height: 768 }]) {
    it(`all 25 rows are in sight in a window of ${viewport.width}x${viewport.height}, and nothing scrolls`, () =>
      withSession({ viewport, front: true }, async (page) => {
        const box = await page.evaluate(() => {
          const rows = document.querySelectorAll('#screen .row');
          const first = rows[0].getBoundingClientRect();
          const last = rows[rows.length - 1].getBoundingClientRect();
          const main = document.querySelector('main');
          const below = main.offsetHeight - document.getElementById('screen-box').offsetHeight;
          const bar = document.getElementById('full-screen').getBoundingClientRect();
          const overlaps = bar.left < last.right && bar.right > first.left && bar.top < last.bottom && bar.bottom > first.top;
          const page = document.documentElement;
          return { top: first.top, bottom: last.bottom, left: first.left, right: first.right,
            width: window.innerWidth, height: window.innerHeight, below, overlaps,
            scrolls: [page.scrollWidth - window.innerWidth, page.scrollHeight - window.innerHeight] };
        });
        assert.deepEqual(box.scrolls, [0, 0], 'the page scrolls');
        assert.equal(box.overlaps, false, 'the full-screen button covers the screen');
        assert.ok(box.top >= 0 && box.bottom <= box.height + 0.5, JSON.stringify(box));
        assert.ok(box.left >= -0.5 && box.right <= box.width + 0.5, JSON.stringify(box));
        // as large as it can be: it fills the window one way or the other,
        // what else the page shows below it aside
        assert.ok(box.bottom - box.top >= box.height - box.below - 1 || box.right - box.left >= box.width - 1,
          JSON.stringify(box));
      }));
  }

  // Zoomed by a pinch, the screen keeps its size in the page: it is shown
  // larger, not refitted to the part of the page in sight.
  for (const viewport of [{ width: 1280, height: 800 }, { width: 844, height: 390 }]) {
    it(`a pinch to 2x enlarges the screen in a window of ${viewport.width}x${viewport.height}`, () =>
      withSession({ viewport, front: true }, async (page) => {
        const before = await screenBox(page);
        const cdp = await page.createCDPSession();
        await cdp.send('Emulation.setPageScaleFactor', { pageScaleFactor: 2 });
        await page.waitForFunction(() => window.visualViewport.scale === 2, { polling: 'raf', timeout: 60_000 });
        await nextFrame(page);
        assert.deepEqual(await screenBox(page), before);
        await cdp.send('Emulation.setPageScaleFactor', { pageScaleFactor: 1 });
        await cdp.detach();
      }));
  }

  // The focus outline's colour all round the box the screen is in, where
  // the screen fills the window's width.
  for (const viewport of [{ width: 1024, height: 768 }, { width: 390, height: 844 }]) {
    it(`the focus outline is in sight round the screen at ${viewport.width}x${viewport.height}`, () =>
      withSession({ viewport, front: true }, async (page) => {
        await page.click('#screen');
        const box = await page.$eval('#screen-box', (b) => {
          const r = b.getBoundingClientRect();
          return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
        });
        const middle = { x: (box.left + box.right) / 2, y: (box.top + box.bottom) / 2 };
        const edges = [[box.left, middle.y], [box.right - 1, middle.y], [middle.x, box.top], [middle.x, box.bottom - 1]];
        const outline = await colourOf(page, '#55f');
        assert.deepEqual(await pixelsAt(page, edges), edges.map(() => outline));
      }));
  }

  // In forced colours the cursor is drawn in the theme's text colour over
  // its canvas, dark theme or light. Motion asked away: a steady cursor.
  for (const scheme of ['dark', 'light']) {
    it(`the cursor is in sight in forced colours, ${scheme}`, () => withSession({ front: true }, async (page) => {
      const cdp = await page.createCDPSession();
      await cdp.send('Emulation.setEmulatedMedia', { features: [{ name: 'forced-colors', value: 'active' },
        { name: 'prefers-color-scheme', value: scheme }, { name: 'prefers-reduced-motion', value: 'reduce' }] });
      await page.waitForFunction(() => matchMedia('(forced-colors: active)').matches, { polling: 'raf', timeout: 60_000 });
      await nextFrame(page);
      const cursor = await page.$eval('#screen .cursor', (c) => {
        const r = c.getBoundingClientRect();
        return { x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2, height: r.height };
      });
      assert.equal((await cursorOf(page)).shown, true);
      const [text, canvas] = [await colourOf(page, 'CanvasText'), await colourOf(page, 'Canvas')];
      assert.notDeepEqual(text, canvas);
      // the cursor's bar, and the cell above it
      assert.deepEqual(await pixelsAt(page, [[cursor.x, cursor.y], [cursor.x, cursor.y - 2 * cursor.height]]),
        [text, canvas]);
      await cdp.detach();
    }));
  }
  // A blink by colour costs some 60 style recalculations a second, by the
  // opacity of a layer, none: counted while the blinking thing goes through
  // three of its blinks, what the page did to come there done first.
  const styleWork = async (page, selector) => {
    await page.evaluate(() => Promise.all([document.fonts.ready, navigator.serviceWorker.ready]));
    const cdp = await page.createCDPSession();
    await cdp.send('Performance.enable');
    const count = async () => (await cdp.send('Performance.getMetrics')).metrics
      .find((m) => m.name === 'RecalcStyleCount').value;
    // the length of its blink, and the animations' clock, which goes on
    // with the frames drawn; asked of the animation itself each time, the
    // question would be style work of its own
    const { from, blink } = await page.$eval(selector, (element) => ({
      from: document.timeline.currentTime,
      blink: element.getAnimations({ subtree: true })[0].effect.getComputedTiming().duration,
    }));
    const before = await count();
    await page.waitForFunction((until) => document.timeline.currentTime >= until,
      { polling: 100, timeout: 60_000 }, from + 3 * blink);
    const recalculated = (await count()) - before;
    await cdp.detach();
    return recalculated;
  };
  const blinkingCases = [
    { name: 'the cursor at the menu', selector: '#screen .cursor', to: (page) => toMenu(page) },
    { name: "the guessing game's win", selector: '#screen .blink', to: async (page) => {
      await toMenu(page);
      await page.keyboard.press('1');
      await waitForState(page, 'waiting', texts.guessLine1);
      await page.keyboard.type(String(hiddenNumber));
      await page.keyboard.press('Enter');
      await waitForState(page, 'waiting', texts.guessClosing);
    } },
  ];
  for (const c of blinkingCases) {
    it(`${c.name} blinks with no style work`, () => withSession({ front: true }, async (page) => {
      await c.to(page);
      const recalculated = await styleWork(page, c.selector);
      assert.ok(recalculated < 30, `${recalculated} style recalculations in three blinks`);
    }));
  }
});
