// What every suite of the site's tests shares: the site as built in
// the built site (SERVISY_SITE) served on 127.0.0.1, one headless Chromium, and a session
// of the program in a page of its own; and the page's modules as written
// (web/), which the site has bundled into one script, for tests of their
// own.
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { builtPath } from '../../harness/web/builds.mjs';
import { startBrowser } from '../../harness/web/browser.mjs';
import { serveSite } from '../../harness/web/server.mjs';
import { openSession } from '../../harness/web/session.mjs';

export const siteDir = builtPath('SERVISY_SITE');

// Set before the first test: the servers (site.url, sources.url) and the
// browser (chromium.browser).
export let site;
export let sources;
export let chromium;
before(async () => {
  site = await serveSite(siteDir);
  sources = await serveSite(fileURLToPath(new URL('../../web', import.meta.url)));
  chromium = await startBrowser();
});
after(async () => {
  await chromium?.close();
  await site?.close();
  await sources?.close();
});

// A page beside the page's modules, with nothing of the program running:
// body(page) imports them by name (import('./screen.js')).
export async function withModules(body) {
  const page = await chromium.browser.newPage();
  try {
    await page.goto(new URL('sound.js', sources.url).href);
    await body(page);
  } finally {
    await page.close();
  }
}

// Each case runs in its own page with its own program. With front, the
// page is brought to the front and has drawn a frame there: a page behind
// others draws nothing, runs no resize observer and no animation.
export async function withSession({ front = false, ...options }, body) {
  const session = await openSession(chromium.browser, site.url, options);
  if (front) {
    await session.page.bringToFront();
    await session.page.evaluate(() => new Promise((resolve) => {
      requestAnimationFrame(() => requestAnimationFrame(resolve));
    }));
  }
  await body(session.page, session);
  await session.close();
}
