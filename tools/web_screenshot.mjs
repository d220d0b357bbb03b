// The README's picture of the page (docs/web.png): a won guessing game in
// the site as built, in a headless Chromium, with the clock fixed so that
// the hidden number is known. Blink and the cursor are caught in their
// shown phase.
import { fileURLToPath } from 'node:url';
import { builtPath } from '../harness/web/builds.mjs';
import { startBrowser } from '../harness/web/browser.mjs';
import { hiddenNumber } from '../harness/web/model.mjs';
import { serveSite } from '../harness/web/server.mjs';
import { openSession, toMenu, waitForState } from '../harness/web/session.mjs';
import * as texts from '../harness/web/texts.mjs';

const siteDir = builtPath('SERVISY_SITE');
const out = process.argv[2] ?? fileURLToPath(new URL('../docs/web.png', import.meta.url));

const site = await serveSite(siteDir);
const chromium = await startBrowser();
try {
  const session = await openSession(chromium.browser, site.url, { viewport: { width: 720, height: 450 } });
  const { page } = session;
  await toMenu(page, 'Ivan');
  await page.keyboard.press('1');
  await waitForState(page, 'waiting', texts.guessLine1);
  const hidden = hiddenNumber;
  for (const n of [hidden % 10 + 1, hidden]) {
    await page.keyboard.type(String(n));
    await page.keyboard.press('Enter');
  }
  await waitForState(page, 'waiting', texts.guessClosing);
  await page.evaluate(() => document.getAnimations().forEach((a) => { a.pause(); a.currentTime = 0; }));
  await page.screenshot({ path: out });
  await session.close();
} finally {
  await chromium.close();
  await site.close();
}
console.log(`wrote ${out}`);
