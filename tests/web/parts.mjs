// The page's screen and sound on their own, given what no session of the
// program gives them: a row whose colours change while its text stays, and
// a burst of more bells than the page rings.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { withModules } from './fixture.mjs';

describe('the page\'s screen and sound on their own', () => {
  it('a row is drawn again when only its colours change', () => withModules(async (page) => {
    const classes = await page.evaluate(async () => {
      const { createScreen } = await import('./screen.js');
      document.body.innerHTML = '<div><div><div id="screen"></div></div></div><textarea id="keys"></textarea>';
      const screen = createScreen(document.getElementById('screen'), document.getElementById('keys'));
      const cells = (attribute) => {
        const words = new Uint32Array(80 * 25 * 3);
        for (let i = 0; i < 80 * 25; ++i) {
          words[i * 3] = i === 0 ? 'A'.codePointAt(0) : 32;
          words[i * 3 + 1] = attribute;
        }
        return words;
      };
      const shown = [];
      for (const attribute of [0x07, 0x0c, 0x9c]) {
        screen.draw(cells(attribute), new Uint32Array(0), 2, 1, true);
        shown.push(document.querySelector('#screen .row span').className);
      }
      return shown;
    });
    assert.deepEqual(classes, ['c7 g0', 'c12 g0', 'c12 g1 blink']);
  }));

  // A blank shows its ground: on black, at a row's end, it need not be
  // drawn at all; on a colour it must.
  it('blanks end a row only where their ground is a colour', () => withModules(async (page) => {
    const texts = await page.evaluate(async () => {
      const { createScreen } = await import('./screen.js');
      document.body.innerHTML = '<div><div><div id="screen"></div></div></div><textarea id="keys"></textarea>';
      const screen = createScreen(document.getElementById('screen'), document.getElementById('keys'));
      const words = new Uint32Array(80 * 25 * 3);
      for (let i = 0; i < 80 * 25; ++i) {
        words[i * 3] = i === 0 || i === 80 ? 'A'.codePointAt(0) : 32;
        words[i * 3 + 1] = i < 80 ? 0x07 : 0x17;  // the first row on black, the second on blue
      }
      screen.draw(words, new Uint32Array(0), 2, 1, true);
      return [...document.querySelectorAll('#screen .row')].slice(0, 3).map((row) => row.textContent);
    });
    assert.deepEqual(texts, ['A', `A${' '.repeat(79)}`, ` `.repeat(80)]);
  }));

  it('a burst of bells rings three tones, the rest counted only', () => withModules(async (page) => {
    const started = await page.evaluate(async () => {
      let tones = 0;
      const start = OscillatorNode.prototype.start;
      OscillatorNode.prototype.start = function (...args) {
        tones += 1;
        return start.apply(this, args);
      };
      const { allowSound, ring } = await import('./sound.js');
      allowSound();
      // allowed once the context has run
      await new Promise((resolve) => { setTimeout(resolve, 0); });
      for (let tries = 0; tries < 1000 && tones === 0; ++tries) {
        ring(7);
        if (tones === 0) await new Promise((resolve) => { setTimeout(resolve, 10); });
      }
      return tones;
    });
    assert.equal(started, 3);
  }));
});
