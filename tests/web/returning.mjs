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

// A new `make web` in the copy: the program asks for its name in capitals,
// and the page marks itself new; both files written now.
function buildAnew(dir) {
  const wasm = readFileSync(join(dir, 'servisy.wasm'));
  const prompt = Buffer.from(texts.namePrompt);
  const at = wasm.indexOf(prompt);
  assert.ok(at >= 0 && wasm.indexOf(prompt, at + 1) < 0, 'the name prompt once in servisy.wasm');
  Buffer.from(texts.namePrompt.toUpperCase()).copy(wasm, at);
  writeFileSync(join(dir, 'servisy.wasm'), wasm);
  writeFileSync(join(dir, 'page.js'), `${readFileSync(join(dir, 'page.js'), 'utf8')}\ndocument.documentElement.dataset.build = 'new';\n`);
}

describe('a returning visitor', () => {
  it('gets the new build at the next reload, with the files ten days old before it', async () => {
    const copy = mkdtempSync(join(tmpdir(), 'servisy-site-'));
    const server = await serveSite(copy, { lastModified: true });
    const context = await chromium.browser.createBrowserContext();
    try {
      cpSync(siteDir, copy, { recursive: true });
      const tenDaysAgo = Date.now() / 1000 - 10 * 24 * 3600;
      for (const file of readdirSync(copy)) utimesSync(join(copy, file), tenDaysAgo, tenDaysAgo);
      const page = await context.newPage();
      // the first visit, and two more with the service worker in charge
      await page.goto(server.url);
      await waitForState(page, 'waiting', texts.namePrompt);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { polling: 100, timeout: 60_000 });
      for (let visit = 0; visit < 2; ++visit) {
        await page.goto(server.url);
        await waitForState(page, 'waiting', texts.namePrompt);
      }
      buildAnew(copy);
      await page.reload();
      await waitForState(page, 'waiting', texts.namePrompt.toUpperCase());
      assert.equal(await page.evaluate(() => document.documentElement.dataset.build), 'new');
    } finally {
      await context.close();
      await server.close();
      rmSync(copy, { recursive: true, force: true });
    }
  });
});
