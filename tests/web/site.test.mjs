// The site as built in build-web/site, in a headless Chromium: the whole
// program, run through the page's screen and keyboard.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readdirSync, renameSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { pathToFileURL } from 'node:url';
import { startBrowser } from '../../harness/web/browser.mjs';
import { game21, hiddenNumber } from '../../harness/web/model.mjs';
import { serveSite } from '../../harness/web/server.mjs';
import {
  cursorOf, icons, openSession, palette, screenRows, styleOf, toMenu, waitForEnding, waitForAnyRow, waitForState,
} from '../../harness/web/session.mjs';
import * as texts from '../../harness/web/texts.mjs';
import { chromium, site, siteDir, withModules, withSession } from './fixture.mjs';
import './early.mjs';
import './parts.mjs';
import './returning.mjs';
import './sight.mjs';
import './typing.mjs';

describe('the program in the page', { concurrency: 4 }, () => {
  it('the site is index.html, the files it loads and its service worker, nothing else', () => withSession({}, async (page, session) => {
    const worker = await page.evaluate(() => navigator.serviceWorker.ready.then((r) => r.active.scriptURL));
    const loaded = [...session.loadedFiles(), worker].map((url) => new URL(url).pathname.slice(1) || 'index.html');
    assert.deepEqual([...new Set(loaded)].sort(), readdirSync(siteDir).filter((f) => !icons.includes(f)).sort());
  }));

  // Drawn again here from icon.svg, each PNG icon must match it: at its
  // size, or for the maskable one in the middle 80% on the icon's black.
  it('the installed page has PNG icons of 192 and 512 pixels and a maskable one, and a description', async () => {
    const page = await chromium.browser.newPage();
    try {
      await page.goto(site.url);
      const { description, icons } = await page.evaluate(async () => {
        const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
        const image = (src) => new Promise((resolve, reject) => {
          const i = new Image();
          i.onload = () => resolve(i);
          i.onerror = () => reject(new Error(`${src} does not load`));
          i.src = src;
        });
        const pixels = (draw, size) => {
          const canvas = new OffscreenCanvas(size, size);
          const context = canvas.getContext('2d');
          draw(context);
          return context.getImageData(0, 0, size, size).data;
        };
        const svg = await image('icon.svg');
        const drawn = await Promise.all(manifest.icons.filter((i) => i.type === 'image/png').map(async (icon) => {
          const png = await image(icon.src);
          const size = png.naturalWidth;
          const maskable = icon.purpose === 'maskable';
          const want = pixels((c) => {
            if (maskable) {
              c.fillStyle = '#000';
              c.fillRect(0, 0, size, size);
              c.drawImage(svg, size * 0.1, size * 0.1, size * 0.8, size * 0.8);
            } else {
              c.drawImage(svg, 0, 0, size, size);
            }
          }, size);
          const got = pixels((c) => c.drawImage(png, 0, 0), size);
          let difference = 0;
          for (let k = 0; k < got.length; ++k) difference += Math.abs(got[k] - want[k]);
          return { sizes: icon.sizes, purpose: icon.purpose ?? 'any',
            drawn: `${png.naturalWidth}x${png.naturalHeight}`, difference: difference / got.length };
        }));
        return { description: [document.querySelector('meta[name=description]')?.content, manifest.description],
          icons: drawn };
      });
      assert.ok(description[0], 'a meta description');
      assert.equal(description[0], description[1]);
      assert.deepEqual(icons.map((i) => [i.sizes, i.purpose, i.drawn]).sort(), [
        ['192x192', 'any', '192x192'], ['512x512', 'any', '512x512'], ['512x512', 'maskable', '512x512']]);
      for (const icon of icons) assert.ok(icon.difference < 4, JSON.stringify(icon));
    } finally {
      await page.close();
    }
  });

  it('asks for the name in green, greets, and shows the date line and the menu', () => withSession({}, async (page) => {
    assert.equal((await screenRows(page))[0], texts.namePrompt);
    assert.deepEqual(await styleOf(page, texts.namePrompt), { colour: palette.green, blinks: false });
    assert.deepEqual(await cursorOf(page), { shown: true, column: 20, row: 1, underline: true });
    await toMenu(page, 'Ivan');
    const rows = await screenRows(page);
    assert.deepEqual(rows.slice(0, 11),
      [texts.namePrompt + 'Ivan', '', texts.greeting('Ivan'), texts.frozenDate, ...texts.menuRows]);
    assert.deepEqual(rows.slice(11), new Array(14).fill(''));
    // standard output carries no colour: the terminal's grey
    assert.deepEqual(await styleOf(page, 'Privetstvuy'), { colour: palette.lightGrey, blinks: false });
    assert.deepEqual(await cursorOf(page), { shown: true, column: 1, row: 12, underline: true });
  }));

  it('edits the name as a terminal does: Backspace rubs out, typed-ahead keys count', () =>
    withSession({}, async (page) => {
      await page.keyboard.type('Ivxx');
      await page.keyboard.press('Backspace');
      await page.keyboard.press('Backspace');
      await page.keyboard.type('an');
      await page.keyboard.press('Enter');
      await page.keyboard.press('4');  // typed before the menu is there
      await waitForState(page, 'waiting', texts.priceAsk);
      assert.equal((await screenRows(page))[2], texts.greeting('Ivan'));
    }));

  const hidden = hiddenNumber;
  const miss = hidden % 10 + 1;
  const guesses = [
    { name: 'a hit blinks in red', keys: [hidden], text: texts.guessWon, style: { colour: palette.red, blinks: true } },
    { name: 'three misses lose in green', keys: [miss, miss, miss], text: texts.guessLost(hidden),
      style: { colour: palette.green, blinks: false } },
  ];
  for (const c of guesses) {
    it(`the guessing game: ${c.name}`, () => withSession({}, async (page) => {
      await toMenu(page);
      await page.keyboard.press('1');
      await waitForState(page, 'waiting', texts.guessLine1);
      for (const n of c.keys) {
        await page.keyboard.type(String(n));
        await page.keyboard.press('Enter');
      }
      await waitForState(page, 'waiting', texts.guessClosing);
      assert.deepEqual(await styleOf(page, c.text.trim()), c.style);
      assert.deepEqual(await styleOf(page, texts.guessClosing.trim()), { colour: palette.lightGrey, blinks: false });
      const rows = await screenRows(page);
      assert.equal(rows[rows.indexOf(texts.guessClosing) - 1], c.text);
    }));
  }

  it('21 is played to its verdict', () => withSession({}, async (page) => {
    const game = game21;
    await toMenu(page);
    await page.keyboard.press('2');
    if (game.questions > 0) {
      await waitForState(page, 'waiting', texts.question);
      await page.keyboard.type('n');
      await page.keyboard.press('Enter');
    }
    await waitForState(page, 'waiting', texts.leave);
    const rows = (await screenRows(page)).filter((r) => r !== '');
    assert.deepEqual(rows.slice(-4), [game.won ? texts.won21 : texts.lost21, `U Vas ${game.player}`,
      `U komputera ${game.computer}`, texts.leave]);
  }));

  it('the countdown ticks with the cursor hidden, and a key stops it', () => withSession({}, async (page) => {
    await toMenu(page);
    await page.keyboard.press('3');
    await waitForAnyRow(page, '0: 1');
    // the next tick may have come by now
    const rows = await screenRows(page);
    assert.deepEqual(rows.slice(0, 3), ['', texts.warning, texts.instruction]);
    assert.match(rows[3], /^0:( [1-9]|[1-5][0-9])$/);
    assert.deepEqual(await cursorOf(page), { shown: false });
    await page.keyboard.press('x');
    await waitForState(page, 'waiting', texts.leave);
    assert.ok((await screenRows(page)).includes(texts.reveal));
    assert.equal((await cursorOf(page)).shown, true);
    await page.keyboard.press('Enter');
    await waitForEnding(page, [texts.continuePrompt]);
  }));

  it('the calculator gives 7.50 for 2.5 by 3', () => withSession({}, async (page) => {
    await toMenu(page);
    await page.keyboard.press('4');
    await waitForState(page, 'waiting', texts.priceAsk);
    await page.keyboard.type('2.5');
    await page.keyboard.press('Enter');
    await waitForState(page, 'waiting', texts.amountAsk);
    await page.keyboard.type('3');
    await page.keyboard.press('Enter');
    await waitForEnding(page, ["Stoimost':7.50", texts.calcLeave]);
  }));

  // A cursor key is two codes: the first is the wrong choice, the second
  // answers the continue prompt at once.
  const wrongKeys = [
    { key: 'x', echo: 'x', thenPress: 'y' },
    { key: 'Escape', echo: '', thenPress: 'y' },
    { key: 'ArrowUp', echo: '', thenPress: null },
    { key: 'End', echo: '', thenPress: null },
    { key: 'PageDown', echo: '', thenPress: null },
  ];
  for (const c of wrongKeys) {
    it(`a wrong key (${c.key}) gives the choice error with its bells, then the menu`, () =>
      withSession({}, async (page) => {
        await toMenu(page);
        await page.keyboard.press(c.key);
        const menuAgain = [texts.continuePrompt, texts.frozenDate, ...texts.menuRows];
        if (c.thenPress) {
          await waitForEnding(page, [...(c.echo ? [c.echo] : []), texts.choiceError, texts.continuePrompt]);
          await page.keyboard.press(c.thenPress);
        }
        await waitForEnding(page, menuAgain);
        const rows = (await screenRows(page)).filter((r) => r !== '');
        assert.equal(rows[rows.length - menuAgain.length - 1], texts.choiceError);
        assert.equal(await page.$eval('#screen', (s) => s.dataset.bells), '4');  // three, and the prompt's one
      }));
  }

  // Heard, not only counted: each bell a tone, once a key has let the page
  // make sound; a burst of three at most at once. Between bursts the sound
  // sleeps (the audio context suspended) and wakes for the next.
  it('the bells are heard: the choice error\'s three tones, then the prompt\'s one; silence sleeps', () =>
    withSession({}, async (page) => {
      await page.evaluate(() => {
        window.tones = { started: 0, ended: 0 };
        const start = OscillatorNode.prototype.start;
        OscillatorNode.prototype.start = function (...args) {
          window.tones.started += 1;
          this.addEventListener('ended', () => { window.tones.ended += 1; });
          return start.apply(this, args);
        };
        window.audioContexts = [];
        const Context = window.AudioContext;
        window.AudioContext = class extends Context {
          constructor(...args) {
            super(...args);
            window.audioContexts.push(this);
          }
        };
      });
      const heard = (tones) => page.waitForFunction((n) => window.tones.ended === n &&
        window.audioContexts.length === 1 && window.audioContexts[0].state === 'suspended',
      { polling: 100, timeout: 60_000 }, tones);
      await toMenu(page);
      assert.equal(await page.evaluate(() => window.tones.started), 0, 'the name prompt rang no bell');
      await heard(0);
      for (const round of [1, 2]) {
        await page.keyboard.press('x');
        await waitForEnding(page, ['x', texts.choiceError, texts.continuePrompt]);
        await heard(4 * round);
        assert.equal(await page.evaluate(() => window.tones.started), 4 * round);
        await page.keyboard.press('y');
        await waitForEnding(page, texts.menuRows);
      }
    }));

  it('a paste types its lines as Enter, whatever its line ends', () => withSession({}, async (page) => {
    await toMenu(page);
    const ends = ['\r\n', '\n', '\r'];
    for (const [i, end] of ends.entries()) {
      await page.evaluate((text) => {
        const data = new DataTransfer();
        data.setData('text/plain', text);
        document.getElementById('keys').dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));
      }, `x${end}`);
      // one wrong choice (its four bells), and the line end answers the
      // continue prompt: the menu again, waiting
      await page.waitForFunction((n) => document.getElementById('screen').dataset.bells === String(n),
        { polling: 'mutation', timeout: 60_000 }, 4 * (i + 1));
      await waitForEnding(page, ['x', texts.choiceError, texts.continuePrompt, texts.frozenDate, ...texts.menuRows]);
    }
    assert.equal(await page.$eval('#screen', (s) => s.dataset.bells), String(4 * ends.length));
  }));

  it('"5" ends the program; the page says so and starts it again, and so does a reload', () =>
    withSession({}, async (page, session) => {
      await toMenu(page);
      await page.keyboard.press('5');
      await waitForState(page, 'ended');
      assert.equal(await page.$eval('#ended', (e) => e.hidden), false);
      assert.equal(await page.$eval('#ended-text', (e) => e.textContent), texts.endedText);
      // read out with the button the focus is on, as its description
      assert.equal(await page.evaluate(() => document.activeElement.id), 'again');
      const cdp = await page.createCDPSession();
      const { result: button } = await cdp.send('Runtime.evaluate', { expression: 'document.activeElement' });
      const { nodes: [read] } = await cdp.send('Accessibility.getPartialAXTree',
        { objectId: button.objectId, fetchRelatives: false });
      assert.deepEqual([read.name?.value, read.description?.value], ['Start again', texts.endedText]);
      await cdp.detach();
      await page.click('#again');
      await waitForState(page, 'waiting', texts.namePrompt);
      assert.equal(await page.$eval('#ended', (e) => e.hidden), true);
      await toMenu(page, 'Olga');
      assert.equal((await screenRows(page))[2], texts.greeting('Olga'));
      await session.reload();
      await toMenu(page, 'Petr');
    }));

  it('Ctrl-D on an empty line is the end of input: the program ends as in a terminal', () =>
    withSession({}, async (page) => {
      await page.keyboard.down('Control');
      await page.keyboard.press('d');
      await page.keyboard.up('Control');
      await waitForState(page, 'ended');
      assert.equal(await page.$eval('#ended-text', (e) => e.textContent), texts.endedText);
    }));

  it('the end notice fits below the screen: row 1 and the notice both in sight at 1280x800', () =>
    withSession({ viewport: { width: 1280, height: 800 } }, async (page) => {
      await toMenu(page);
      await page.keyboard.press('5');
      await waitForState(page, 'ended');
      await page.waitForFunction(() => {
        const top = document.querySelector('#screen .row').getBoundingClientRect().top;
        const notice = document.getElementById('ended').getBoundingClientRect();
        return top >= 0 && notice.bottom <= window.innerHeight + 0.5;
      }, { polling: 100, timeout: 60_000 });
    }));

  it("the browser keeps its own keys: the function keys, reload, find, print, save, select all", () =>
    withSession({}, async (page) => {
      const prevented = await page.evaluate(() => {
        const keys = [{ key: 'F5', code: 'F5' }, { key: 'F11', code: 'F11' }, { key: 'F12', code: 'F12' },
          ...['r', 'f', 'p', 's', 'a'].map((k) => ({ key: k, code: `Key${k.toUpperCase()}`, ctrlKey: true })),
          { key: 'x', code: 'KeyX' }];
        return keys.map((init) => {
          const e = new KeyboardEvent('keydown', { ...init, bubbles: true, cancelable: true });
          document.getElementById('keys').dispatchEvent(e);
          return e.defaultPrevented;
        });
      });
      assert.deepEqual(prevented, [false, false, false, false, false, false, false, false, true]);
    }));

  // A copy of the site with the program missing, then back: the retry
  // fetches it. (The page's script holds all else the page runs.)
  it('a servisy.wasm that fails to load says so, and "Start again" fetches it again', async () => {
    const copy = mkdtempSync(join(tmpdir(), 'servisy-site-'));
    const server = await serveSite(copy);
    const context = await chromium.browser.createBrowserContext();
    try {
      cpSync(siteDir, copy, { recursive: true });
      renameSync(join(copy, 'servisy.wasm'), join(copy, 'servisy.wasm.away'));
      const page = await context.newPage();
      await page.goto(server.url);
      await waitForState(page, 'ended');
      assert.match(await page.$eval('#ended-text', (e) => e.textContent), /could not start/);
      renameSync(join(copy, 'servisy.wasm.away'), join(copy, 'servisy.wasm'));
      await page.click('#again');
      await waitForState(page, 'waiting', texts.namePrompt);
    } finally {
      await context.close();
      await server.close();
      rmSync(copy, { recursive: true, force: true });
    }
  });

  // What a screen reader is told: the live region's additions.
  const said = (page) => page.$eval('#said', (e) => [...e.children].map((c) => c.textContent));

  it('the screen reader is told what is new on the screen, not the rows redrawn', () => {
    const rows = (...given) => [...given, ...new Array(25 - given.length).fill('')];
    const full = Array.from({ length: 25 }, (_, i) => `row ${i}`);
    const cases = [
      ['a first screen', rows(), rows('Vvedite', '', 'Privet'), 'Vvedite\nPrivet'],
      ['a key typed', rows('Vvedite:Iva'), rows('Vvedite:Ivan'), 'n'],
      ['a key rubbed out', rows('Vvedite:Ivan'), rows('Vvedite:Iva'), ''],
      ['a row written over', rows('0: 5'), rows('0: 6'), '0: 6'],
      ['a full screen scrolled by two', full, [...full.slice(2), 'new', ''], 'new'],
      ['the screen cleared', rows('a', 'b'), rows(), ''],
      ['cleared and written anew', rows('a', 'b'), rows('c'), 'c'],
    ];
    return withModules(async (page) => {
      const got = await page.evaluate(async (list) => {
        const { newText } = await import('./said.js');
        return list.map(([, before, after]) => newText(before, after));
      }, cases);
      assert.deepEqual(got.map((text, i) => [cases[i][0], text]), cases.map(([name, , , text]) => [name, text]));
    });
  });

  it('one wrong key on a full screen tells only its own rows', () => withSession({}, async (page) => {
    assert.deepEqual(await said(page), [texts.namePrompt]);
    await page.keyboard.type('I');
    await waitForAnyRow(page, `${texts.namePrompt}I`);
    await page.keyboard.type('van');
    await page.keyboard.press('Enter');
    await waitForEnding(page, texts.menuRows);
    // the screen fills up and scrolls
    for (let round = 0; round < 3; ++round) {
      await page.keyboard.press('x');
      await waitForEnding(page, [texts.choiceError, texts.continuePrompt]);
      await page.keyboard.press('y');
      await waitForEnding(page, texts.menuRows);
    }
    assert.equal((await screenRows(page))[0] === texts.namePrompt + 'Ivan', false, 'the screen has scrolled');
    const before = (await said(page)).length;
    await page.keyboard.press('x');
    await waitForEnding(page, [texts.choiceError, texts.continuePrompt]);
    assert.deepEqual((await said(page)).slice(before).join('\n').split('\n'),
      ['x', texts.choiceError, texts.continuePrompt]);
    assert.deepEqual((await said(page)).slice(0, 2), [texts.namePrompt, 'I']);
  }));

  it('reduced motion asked for: blinking text stays lit, the cursor steady', () => withSession({}, async (page) => {
    await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
    await toMenu(page);
    await page.keyboard.press('1');
    await waitForState(page, 'waiting', texts.guessLine1);
    await page.keyboard.type(String(hidden));
    await page.keyboard.press('Enter');
    await waitForState(page, 'waiting', texts.guessClosing);
    assert.deepEqual(await styleOf(page, texts.guessWon.trim()), { colour: palette.red, blinks: false });
    const cursor = await page.$eval('#screen .cursor', (c) => ({
      animations: c.getAnimations().length, opacity: getComputedStyle(c).opacity }));
    assert.deepEqual(cursor, { animations: 0, opacity: '1' });
    assert.equal((await cursorOf(page)).shown, true);
  }));

  it('offline after one visit: a reload without the server plays from what the service worker kept', async () => {
    const server = await serveSite(siteDir);
    const context = await chromium.browser.createBrowserContext();
    let closed = false;
    try {
      const page = await context.newPage();
      await page.goto(server.url);
      await waitForState(page, 'waiting', texts.namePrompt);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await server.close();
      closed = true;
      await page.reload();
      await waitForState(page, 'waiting', texts.namePrompt);
      await toMenu(page);
      // the site's own files, and nothing else
      const kept = await page.evaluate(async () => {
        const names = await caches.keys();
        const urls = await Promise.all(names.map(async (n) => (await (await caches.open(n)).keys()).map((r) => r.url)));
        return { names, files: urls.flat().map((u) => new URL(u).pathname.slice(1)) };
      });
      assert.deepEqual(kept.names, ['servisy']);
      assert.deepEqual(kept.files.sort(), readdirSync(siteDir).filter((f) => f !== 'sw.js').sort());
    } finally {
      await context.close();
      if (!closed) await server.close();
    }
  });

  it('the page in one file plays when opened from disk, and loads nothing else', async () => {
    const session = await openSession(chromium.browser, pathToFileURL(join(siteDir, '..', 'servisy.html')).href);
    const { page } = session;
    assert.deepEqual(session.loadedFiles().map((url) => new URL(url).pathname.split('/').at(-1)), ['servisy.html']);
    await toMenu(page);
    await page.keyboard.press('x');  // its delay sleeps on the worker's timer
    await waitForEnding(page, [texts.choiceError, texts.continuePrompt]);
    await page.keyboard.press('y');
    await waitForEnding(page, texts.menuRows);
    await page.keyboard.press('5');
    await waitForState(page, 'ended');
    await page.click('#again');
    await waitForState(page, 'waiting', texts.namePrompt);
    await session.close();
  });

  it('turns key events into the bytes an xterm sends', () => withModules(async (page) => {
    const esc = 0x1b;
    const cases = [
      [{ key: 'a' }, [0x61]], [{ key: 'Ж' }, [0xd0, 0x96]], [{ key: '😀' }, [0xf0, 0x9f, 0x98, 0x80]],
      [{ key: 'Enter' }, [13]], [{ key: 'Backspace' }, [0x7f]], [{ key: 'Escape' }, [esc]], [{ key: 'Tab' }, [9]],
      [{ key: 'Tab', shiftKey: true }, null],
      [{ key: 'ArrowUp' }, [esc, 0x5b, 0x41]], [{ key: 'ArrowLeft' }, [esc, 0x5b, 0x44]],
      [{ key: 'Home' }, [esc, 0x5b, 0x48]], [{ key: 'End' }, [esc, 0x5b, 0x46]],
      [{ key: 'PageUp' }, [esc, 0x5b, 0x35, 0x7e]], [{ key: 'Delete' }, [esc, 0x5b, 0x33, 0x7e]],
      [{ key: 'ArrowUp', ctrlKey: true }, [esc, 0x5b, 0x31, 0x3b, 0x35, 0x41]],
      [{ key: 'Delete', shiftKey: true }, [esc, 0x5b, 0x33, 0x3b, 0x32, 0x7e]],
      // the line editing keys by where they are, whatever the layout
      [{ key: 'u', code: 'KeyU', ctrlKey: true }, [0x15]], [{ key: 'W', code: 'KeyW', ctrlKey: true }, [0x17]],
      [{ key: 'г', code: 'KeyU', ctrlKey: true }, [0x15]], [{ key: 'ц', code: 'KeyW', ctrlKey: true }, [0x17]],
      [{ key: 'в', code: 'KeyD', ctrlKey: true }, [0x04]], [{ key: 'h', code: 'KeyH', ctrlKey: true }, [0x08]],
      // AltGr as Windows reports it, and Mac's Option: the layout's character
      [{ key: 'ł', code: 'KeyL', ctrlKey: true, altKey: true }, [0xc5, 0x82]],
      [{ key: '@', code: 'KeyQ', ctrlKey: true, altKey: true }, [0x40]],
      [{ key: '€', code: 'KeyE', ctrlKey: true, altKey: true }, [0xe2, 0x82, 0xac]],
      [{ key: 'ñ', code: 'KeyN', altKey: true }, [0xc3, 0xb1]],
      // the browser's own: the function keys, its shortcuts, modifiers alone
      [{ key: 'F1', code: 'F1' }, null], [{ key: 'F5', code: 'F5' }, null], [{ key: 'F11', code: 'F11' }, null],
      [{ key: 'F12', code: 'F12' }, null],
      ...['c', 'v', 'x', 'r', 'f', 'p', 's', 'a', 't', 'l'].map((k) => [{ key: k, code: `Key${k.toUpperCase()}`, ctrlKey: true }, null]),
      [{ key: 'a', code: 'KeyA', altKey: true }, null], [{ key: 'a', code: 'KeyA', metaKey: true }, null],
      [{ key: 'ArrowLeft', altKey: true }, null], [{ key: 'Enter', ctrlKey: true }, null],
      [{ key: 'Shift' }, null], [{ key: 'Dead' }, null],
    ];
    const got = await page.evaluate(async (events) => {
      const { keyBytes } = await import('./keys.js');
      return events.map((e) => {
        const bytes = keyBytes({ code: '', ctrlKey: false, altKey: false, metaKey: false, shiftKey: false, ...e });
        return bytes && [...bytes];
      });
    }, cases.map(([e]) => e));
    assert.deepEqual(got, cases.map(([, bytes]) => bytes));
  }));
});

// Text inserted as input methods insert it goes to the page that has the
// focus: one page at a time, each brought to the front first.
describe('text that input methods and keyboards insert', () => {
  it('wide characters, emoji and flags take two cells, marks none, and one Backspace takes back one of each', () =>
    withSession({}, async (page) => {
      await page.bringToFront();
      const backspace = async (n) => { for (let i = 0; i < n; ++i) await page.keyboard.press('Backspace'); };
      const prompt = texts.namePrompt.length + 1;
      await page.click('#screen');  // text comes in through the keyboard's field
      // each step: what the line held is erased, then the text typed, some
      // of it taken back, and X: the row and the cursor after it
      const steps = [
        { erase: 0, text: '日本語漢字', back: 2, shown: '日本語X', cells: 7 },
        { erase: 4, text: 'e\u0301e\u0301e\u0301', back: 1, shown: 'e\u0301e\u0301X', cells: 3 },
        { erase: 3, text: '😀😁😂', back: 1, shown: '😀😁X', cells: 5 },
        // a flag and a family, each one cell pair and one Backspace
        { erase: 3, text: 'a🇷🇺👩\u200d👩\u200d👧', typedCells: 5, back: 1, shown: 'a🇷🇺X', cells: 4 },
      ];
      for (const step of steps) {
        await backspace(step.erase);
        await page.keyboard.sendCharacter(step.text);
        if (step.typedCells) {  // shown whole before any is taken back
          await waitForAnyRow(page, texts.namePrompt + step.text);
          assert.equal((await cursorOf(page)).column, prompt + step.typedCells);
        }
        await backspace(step.back);
        await page.keyboard.sendCharacter('X');
        await waitForAnyRow(page, texts.namePrompt + step.shown);
        assert.equal((await cursorOf(page)).column, prompt + step.cells, step.text);
      }
      await page.keyboard.press('Enter');
      await waitForAnyRow(page, texts.greeting('a🇷🇺X'));
    }));

  it('text an input method composes counts once committed, with no tap first', () =>
    withSession({}, async (page) => {
      await page.bringToFront();
      const cdp = await page.createCDPSession();
      for (const text of ['I', 'Iv', 'Iva', 'Ivan']) {
        await cdp.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
      }
      await cdp.send('Input.insertText', { text: 'Ivan' });
      await waitForAnyRow(page, texts.namePrompt + 'Ivan');
      await page.keyboard.press('Enter');
      await waitForEnding(page, texts.menuRows);
      assert.equal((await screenRows(page))[2], texts.greeting('Ivan'));
      // nothing of it is left to come with the next key
      await page.keyboard.press('4');
      await waitForState(page, 'waiting', texts.priceAsk);
      await cdp.detach();
    }));

  it('a paste of 200 KB is typed, and the name keeps what fits', () =>
    withSession({}, async (page) => {
      await page.bringToFront();
      const cdp = await page.createCDPSession();
      await cdp.send('Input.insertText', { text: 'x'.repeat(200_000) });
      await cdp.detach();
      await page.keyboard.press('Enter');
      await waitForEnding(page, texts.menuRows);
      const rows = await screenRows(page);
      assert.ok(rows.some((r) => r.startsWith('Privetstvuy xxx')), rows.join('\n'));
    }));

  it('a touch screen says to tap until the first key, and a tap anywhere brings up the keyboard', () =>
    withSession({ viewport: { width: 390, height: 844, hasTouch: true, isMobile: true } }, async (page) => {
      await page.bringToFront();
      await page.evaluate(() => document.activeElement.blur());
      assert.equal(await page.$eval('#hint', (h) => h.hidden), false);
      const bar = await page.$eval('#bar', (b) => { const r = b.getBoundingClientRect(); return [r.right - 5, r.bottom - 5]; });
      await page.touchscreen.tap(...bar);  // beside the screen, not on it
      assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
      await page.keyboard.sendCharacter('I');
      await waitForAnyRow(page, texts.namePrompt + 'I');
      assert.equal(await page.$eval('#hint', (h) => h.hidden), true);
    }));

  it('the focus shows round the screen, and Shift+Tab takes it off to the full-screen button', () =>
    withSession({}, async (page) => {
      await page.bringToFront();
      assert.equal(await page.$eval('#hint', (h) => h.hidden), true, 'no tap hint with a mouse');
      const outline = () => page.$eval('#screen-box', (b) => getComputedStyle(b, '::after').borderTopStyle);
      await page.click('#screen');
      assert.equal(await outline(), 'solid');
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'full-screen');
      assert.equal(await outline(), 'none');
      // nothing reached the program
      assert.equal((await screenRows(page))[0], texts.namePrompt);
      await page.keyboard.press('Enter');
      // full screen, and the keys go to the screen again
      await page.waitForFunction(() => document.fullscreenElement !== null && document.activeElement.id === 'keys',
        { polling: 100, timeout: 60_000 });
      await page.keyboard.type('Ivan');
      await waitForAnyRow(page, texts.namePrompt + 'Ivan');
      await page.evaluate(() => document.exitFullscreen());
    }));

  it("a phone's keyboard: a tap on the screen takes its typing, UTF-8 and all", () =>
    withSession({}, async (page) => {
      await page.bringToFront();
      await page.click('#screen');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
      await page.keyboard.sendCharacter('Жора');  // as an on-screen keyboard inserts text
      await waitForAnyRow(page, texts.namePrompt + 'Жора');
      await page.keyboard.sendCharacter('\n');
      await waitForEnding(page, [texts.greeting('Жора'), texts.frozenDate, ...texts.menuRows]);
    }));

});

// A user's browser slows the timers of a tab in the background to one a
// second or less: the countdown must still tick once a second there.
describe('a tab in the background', () => {
  it('the countdown ticks once a second with another tab in front, and after a freeze', async () => {
    const throttled = await startBrowser({ throttled: true });
    try {
      const session = await openSession(throttled.browser, site.url);
      const { page } = session;
      await toMenu(page);
      await page.evaluate(() => {
        window.ticks = [];
        const row = document.querySelectorAll('#screen .row')[3];
        new MutationObserver(() => window.ticks.push(performance.now()))
          .observe(row, { childList: true, subtree: true, characterData: true });
      });
      await page.keyboard.press('3');
      await waitForAnyRow(page, '0: 1');
      const front = await throttled.browser.newPage();
      await front.bringToFront();
      assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
      const from = await page.evaluate(() => window.ticks.length);
      await page.waitForFunction((n) => window.ticks.length >= n, { polling: 'mutation', timeout: 60_000 }, from + 6);
      const ticks = (await page.evaluate(() => window.ticks)).slice(from - 1);
      const spacings = ticks.slice(1).map((t, i) => Math.round(t - ticks[i]));
      // A throttled timer gives 2000; a loaded machine may add a little.
      assert.ok(spacings.every((ms) => ms < 1500), JSON.stringify(spacings));
      await front.close();
      // Frozen (as a phone freezes a tab it has put away) and resumed: the
      // tick that fell due meanwhile comes, then one a second again.
      const cdp = await page.createCDPSession();
      const frozenAt = await page.evaluate(() => window.ticks.length);
      await cdp.send('Page.setWebLifecycleState', { state: 'frozen' });
      await new Promise((resolve) => { setTimeout(resolve, 2500); });
      await cdp.send('Page.setWebLifecycleState', { state: 'active' });
      await cdp.detach();
      await page.waitForFunction((n) => window.ticks.length >= n, { polling: 'mutation', timeout: 60_000 }, frozenAt + 4);
      const resumed = (await page.evaluate(() => window.ticks)).slice(frozenAt);
      const after = resumed.slice(1).map((t, i) => Math.round(t - resumed[i]));
      assert.ok(after.every((ms) => ms < 1500), JSON.stringify(after));
      await page.keyboard.press('x');
      await session.close();
    } finally {
      await throttled.close();
    }
  });
});
