// A returning visitor gets the build the host has now, from a host that
// sends no cache headers (only each file's time), with files days old: the
// browser would keep them for a day by its own guess.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { serveSite } from '../../harness/web/server.mjs';
import { waitForState } from '../../harness/web/session.mjs';
import * as texts from '../../harness/web/texts.mjs';
import { chromium, siteDir } from './fixture.mjs';

// A new `make web` in the copy, `build` its name: the program asks for its
// name as `prompt` (the name prompt in other letters), and the page and its
// script mark themselves with the name; all three files written at `time`
// (in seconds, as the host tells it).
function buildAnew(dir, build, prompt, time) {
  const wasm = readFileSync(join(dir, 'servisy.wasm'));
  const was = [texts.namePrompt, texts.namePrompt.toUpperCase()].map((p) => Buffer.from(p)).find((p) => wasm.includes(p));
  const at = wasm.indexOf(was);
  assert.ok(at >= 0 && wasm.indexOf(was, at + 1) < 0, 'the name prompt once in servisy.wasm');
  Buffer.from(prompt).copy(wasm, at);
  writeFileSync(join(dir, 'servisy.wasm'), wasm);
  writeFileSync(join(dir, 'page.js'), `${readFileSync(join(dir, 'page.js'), 'utf8')}\ndocument.documentElement.dataset.script = '${build}';\n`);
  const page = readFileSync(join(dir, 'index.html'), 'utf8');
  writeFileSync(join(dir, 'index.html'), page.replace(/<html lang="en"[^>]*>/, `<html lang="en" data-page="${build}">`));
  for (const file of ['servisy.wasm', 'page.js', 'index.html']) utimesSync(join(dir, file), time, time);
}

// Which build the page and its script are.
const builds = (page) => page.evaluate(() => [document.documentElement.dataset.page, document.documentElement.dataset.script]);

describe('a returning visitor', () => {
  it('gets the new build at the next visit and at a reload, with the files ten days old before it', async () => {
    const copy = mkdtempSync(join(tmpdir(), 'servisy-site-'));
    const server = await serveSite(copy, { lastModified: true });
    const context = await chromium.browser.createBrowserContext();
    try {
      cpSync(siteDir, copy, { recursive: true });
      const now = Date.now() / 1000;
      const days = (n) => now - n * 24 * 3600;
      for (const file of readdirSync(copy)) utimesSync(join(copy, file), days(10), days(10));
      const page = await context.newPage();
      // the first visit, and two more with the service worker in charge
      await page.goto(server.url);
      await waitForState(page, 'waiting', texts.namePrompt);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { polling: 100, timeout: 60_000 });
      for (let visit = 0; visit < 2; ++visit) {
        await page.goto(server.url);
        await waitForState(page, 'waiting', texts.namePrompt);
      }
      buildAnew(copy, 'second', texts.namePrompt.toUpperCase(), days(5));
      await page.goto(server.url);
      await waitForState(page, 'waiting', texts.namePrompt.toUpperCase());
      assert.deepEqual(await builds(page), ['second', 'second']);
      buildAnew(copy, 'third', texts.namePrompt, now);
      await page.reload();
      await waitForState(page, 'waiting', texts.namePrompt);
      assert.deepEqual(await builds(page), ['third', 'third']);
    } finally {
      await context.close();
      await server.close();
      rmSync(copy, { recursive: true, force: true });
    }
  });
});
