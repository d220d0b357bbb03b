// The keyboard's field as input methods and phone keyboards use a text
// field, through the DevTools protocol as the browser gets their input:
// compositions with the keydowns that come with them, words committed,
// swiped, corrected and deleted through the field's text.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { composedOf, cursorOf, screenRows, toMenu, waitForEnding, waitForAnyRow, waitForState } from '../../harness/web/session.mjs';
import * as texts from '../../harness/web/texts.mjs';
import { withSession } from './fixture.mjs';

// What the keyboards send, step by step.
// A keydown and its keyup that type nothing themselves: keyCode 229 is an
// input method's.
const keydown = (key, code, keyCode) => async ({ cdp }) => {
  for (const type of ['rawKeyDown', 'keyUp']) {
    await cdp.send('Input.dispatchKeyEvent', { type, key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode });
  }
};
const composing = (text) => ({ cdp }) =>
  cdp.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
const commit = (text) => ({ cdp }) => cdp.send('Input.insertText', { text });
// A Mac's input method: each letter's keydown (keyCode 229, composing),
// then what it composes so far.
const macTyped = (...steps) => steps.flatMap(([key, code, shown]) => [keydown(key, code, 229), composing(shown)]);

// A keyboard that reads the field, as a phone's does.
const beforeCaret = (page) => page.$eval('#keys', (f) => f.value.slice(0, f.selectionStart));
// A swiped word comes with a space when the text before it ends in a word.
const swipe = (word) => async (c) => {
  const before = await beforeCaret(c.page);
  await commit(/\S$/.test(before) ? ` ${word}` : word)(c);
};
// Autocorrect selects the word before the caret and puts its correction
// in its place; with no word there it has nothing to correct.
const correct = (word) => async (c) => {
  const found = await c.page.$eval('#keys', (f) => {
    const end = f.selectionStart;
    const start = f.value.slice(0, end).search(/\S+$/);
    if (start < 0) return false;
    f.setSelectionRange(start, end);
    return true;
  });
  if (found) await commit(word)(c);
};
// A deletion through the field's text: keydown 229, no key of its own.
const deleteBack = (n) => async (c) => {
  await keydown('Unidentified', '', 229)(c);
  await c.page.$eval('#keys', (f, count) => {
    for (let i = 0; i < count && f.selectionStart > 0; ++i) document.execCommand('delete');
  }, n);
};
const press = (key) => ({ page }) => page.keyboard.press(key);
// While composing: the screen's row holds only what was committed, and the
// composed text shows underlined at the cursor.
const shows = (committed, composed) => async ({ page }) => {
  await page.waitForFunction((text) => document.querySelector('#screen .composed')?.textContent === text,
    { polling: 'mutation', timeout: 60_000 }, composed);
  await waitForState(page, 'waiting', (texts.namePrompt + committed).trimEnd());
  const at = texts.namePrompt.length + 1 + committed.length;
  assert.deepEqual(await composedOf(page), { text: composed, column: at, row: 1, underlined: true });
};

// Each case types a name: the greeting must be for that name alone, and
// the menu then waits with nothing more typed.
const names = [
  { name: 'a Mac\'s Korean input: ㅅ ㅏ composes 사', greets: '사',
    steps: [...macTyped(['ㅅ', 'KeyT', 'ㅅ'], ['ㅏ', 'KeyK', '사']), commit('사')] },
  { name: 'a Mac\'s Japanese input: i b a n n, converted to イバン', greets: 'イバン',
    steps: [...macTyped(['i', 'KeyI', 'い'], ['b', 'KeyB', 'いb'], ['a', 'KeyA', 'いば'], ['n', 'KeyN', 'いばn'],
      ['n', 'KeyN', 'いばん']), keydown(' ', 'Space', 229), composing('イバン'), commit('イバン')] },
  { name: 'a dead key and e', greets: 'José',
    steps: [commit('Jos'), keydown('Dead', 'Quote', 229), composing('´'), keydown('é', 'KeyE', 229), commit('é')] },
  { name: 'Windows\' input method ("Process")', greets: '사',
    steps: [keydown('Process', 'KeyT', 229), composing('ㅅ'), keydown('Process', 'KeyK', 229), composing('사'), commit('사')] },
  { name: 'a phone\'s keyboard composes the word, shown as it comes, then commits it', greets: 'Ivan',
    steps: [composing('I'), shows('', 'I'), composing('Iv'), composing('Iva'), composing('Ivan'), shows('', 'Ivan'),
      commit('Ivan')] },
  { name: 'a second word composed after the first is committed', greets: 'Ivan Petr',
    steps: [composing('Ivan'), commit('Ivan'), commit(' '), composing('Pe'), shows('Ivan ', 'Pe'), composing('Petr'),
      commit('Petr')] },
  { name: 'Enter while a word is composed: the word, then Enter', greets: 'Ivan', enter: false,
    steps: [composing('Iva'), composing('Ivan'), keydown('Enter', 'Enter', 13)] },
  { name: 'two words swiped: the keyboard puts the space in', greets: 'Ivan Petrov',
    steps: [swipe('Ivan'), swipe('Petrov')] },
  { name: 'autocorrect puts a word in the place of the one typed', greets: 'Ivan',
    steps: [commit('Ivna'), correct('Ivan')] },
  { name: 'autocorrect after keys typed on a keyboard', greets: 'Ivan',
    steps: [press('I'), press('v'), press('n'), press('a'), correct('Ivan')] },
  { name: 'a deletion through the field takes back a character', greets: 'Ivan',
    steps: [commit('Ivanx'), deleteBack(1)] },
  { name: 'a deletion through the field after keys typed on a keyboard', greets: 'Iv',
    steps: [press('I'), press('v'), press('a'), press('n'), deleteBack(2)] },
  { name: 'a Backspace, then a deletion through the field', greets: 'I',
    steps: [commit('Ivan'), press('Backspace'), deleteBack(2)] },
];

describe('the keyboard is a text field to input methods and phone keyboards', () => {
  for (const c of names) {
    it(c.name, () => withSession({}, async (page) => {
      await page.bringToFront();
      const cdp = await page.createCDPSession();
      for (const step of c.steps) await step({ cdp, page });
      if (c.enter !== false) await page.keyboard.press('Enter');
      await waitForEnding(page, [texts.greeting(c.greets), texts.frozenDate, ...texts.menuRows]);
      assert.deepEqual((await screenRows(page)).slice(0, 3), [texts.namePrompt + c.greets, '', texts.greeting(c.greets)]);
      assert.equal(await composedOf(page), null);
      await cdp.detach();
    }));
  }

  // At a prompt that takes one key the first character composed is that
  // key, at once.
  const keys = [
    { name: 'a digit a phone composes chooses at the menu', steps: [composing('4')], then: texts.priceAsk },
    { name: 'a letter a Mac composes is a wrong choice', steps: macTyped(['x', 'KeyX', 'x']),
      then: texts.continuePrompt },
  ];
  for (const c of keys) {
    it(`${c.name}, with nothing left to type after it`, () => withSession({}, async (page) => {
      await page.bringToFront();
      await toMenu(page);
      const cdp = await page.createCDPSession();
      for (const step of c.steps) await step({ cdp, page });
      await waitForState(page, 'waiting', c.then);
      assert.equal(await composedOf(page), null);
      await cdp.detach();
    }));
  }

  // The price's line read, then the amount's at once: nothing between them
  // tells the page that one line ended but the Enter itself.
  it('the field is emptied when the line is done: the next line starts with nothing before it', () =>
    withSession({}, async (page) => {
      await page.bringToFront();
      await toMenu(page, 'Ivan');
      await page.keyboard.press('4');
      await waitForState(page, 'waiting', texts.priceAsk);
      await page.keyboard.type('2.5');
      await page.keyboard.press('Enter');
      await waitForState(page, 'waiting', texts.amountAsk);
      const { row, column } = await cursorOf(page);
      const echo = (await screenRows(page))[row - 1];
      const cdp = await page.createCDPSession();
      await swipe('3')({ cdp, page });
      await waitForAnyRow(page, `${echo}3`);
      assert.equal((await cursorOf(page)).column, column + 1);
      await cdp.detach();
    }));
});
