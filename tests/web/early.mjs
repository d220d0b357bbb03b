// Keys typed before the program runs: while its WebAssembly is still on
// the way, the page keeps them, and the program gets them in order once it
// starts; keys typed before the page's scripts have run go to the
// keyboard's field and reach the program too.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { baseTime } from '../../harness/web/model.mjs';
import { screenRows, waitForState } from '../../harness/web/session.mjs';
import * as texts from '../../harness/web/texts.mjs';
import { chromium, site } from './fixture.mjs';

// A page whose request for `file` waits until let go; the clock fixed as
// in every session.
async function withHeld(file, body) {
  const context = await chromium.browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.emulateTimezone('UTC');
    await page.evaluateOnNewDocument((ms) => { Date.now = () => ms; }, baseTime * 1000);
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.setRequestInterception(true);
    let release;
    const held = new Promise((resolve) => {
      page.on('request', (request) => {
        if (new URL(request.url()).pathname === `/${file}` && !release) {
          release = () => request.continue();
          resolve();
        } else {
          request.continue();
        }
      });
    });
    const loaded = page.goto(site.url, { waitUntil: 'domcontentloaded' });
    await held;
    await body(page, () => release());
    await loaded;
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
}

// The name, then the menu's 4, typed at once.
async function typeAhead(page) {
  await page.keyboard.type('Ivxn');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('an');
  await page.keyboard.press('Enter');
  await page.keyboard.press('4');
}

async function greetedThenPrice(page) {
  await waitForState(page, 'waiting', texts.priceAsk);
  const rows = await screenRows(page);
  assert.deepEqual(rows.slice(0, 3), [texts.namePrompt + 'Ivan', '', texts.greeting('Ivan')]);
  assert.equal(rows.filter((r) => r === texts.choiceError).length, 0);
}

describe('keys typed before the program runs', () => {
  it('reach it in order, typed while its WebAssembly is on the way', () =>
    withHeld('servisy.wasm', async (page, release) => {
      await page.bringToFront();
      // the page's scripts run and wait for the program
      await page.waitForFunction(() => document.getElementById('screen').dataset.state === 'running' &&
        document.activeElement?.id === 'keys', { polling: 100, timeout: 60_000 });
      await typeAhead(page);
      assert.deepEqual((await screenRows(page)).filter((r) => r !== ''), [], 'the program has not started');
      release();
      await greetedThenPrice(page);
    }));

  it('reach it in order, typed before the page\'s scripts have run', () =>
    withHeld('page.js', async (page, release) => {
      await page.bringToFront();
      await page.waitForFunction(() => document.activeElement?.id === 'keys', { polling: 100, timeout: 60_000 });
      assert.equal(await page.$eval('#screen', (s) => s.dataset.state ?? null), null, 'the page\'s scripts have not run');
      await typeAhead(page);
      release();
      await greetedThenPrice(page);
    }));
});
