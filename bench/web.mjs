// The site's benchmark (part of `make bench`): its size, whole and
// gzip-compressed, and in a headless Chromium the time from navigation to
// the name prompt, beside the time to load an empty page from the same
// server. Each time is the median of paired runs, first visits (no cache).
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';
import { startBrowser } from '../harness/web/browser.mjs';
import { emptyPath, serveSite } from '../harness/web/server.mjs';
import { hiddenNumber } from '../harness/web/model.mjs';
import { openSession, toMenu, waitForState } from '../harness/web/session.mjs';
import { guessClosing, guessLine1, namePrompt } from '../harness/web/texts.mjs';

const siteDir = process.env.SERVISY_SITE ?? fileURLToPath(new URL('../build-web/site', import.meta.url));
const oneFile = join(siteDir, '..', 'servisy.html');
const runs = Number(process.env.SERVISY_WEB_RUNS ?? 21);
const sizeTarget = 200 * 1024;
const prompt = namePrompt;

function kB(bytes) {
  return `${(bytes / 1024).toFixed(1)} kB`;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function siteSize() {
  const files = readdirSync(siteDir).sort().map((name) => {
    const bytes = readFileSync(join(siteDir, name));
    return { name, size: bytes.length, gzipped: gzipSync(bytes, { level: 9 }).length };
  });
  const total = (key) => files.reduce((sum, f) => sum + f[key], 0);
  return { files, size: total('size'), gzipped: total('gzipped') };
}

// Milliseconds from the start of navigation: to the prompt on row 1 for the
// site, to the end of the load event for the empty page.
async function timeLoad(browser, url, site) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setCacheEnabled(false);
    if (site) {
      await page.evaluateOnNewDocument((text) => {
        new MutationObserver((_, observer) => {
          const row = document.querySelector('#screen .row');
          if (row && row.textContent.trimEnd() === text) {
            window.promptAt = performance.now();
            observer.disconnect();
          }
        }).observe(document, { subtree: true, childList: true, characterData: true });
      }, prompt);
    }
    await page.goto(url, { waitUntil: 'load' });
    if (site) {
      await page.waitForFunction(() => window.promptAt !== undefined, { timeout: 60_000 });
      return await page.evaluate(() => window.promptAt);
    }
    return await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd);
  } finally {
    await context.close();
  }
}

// The main thread's work a second with the guessing game's win blinking
// (and the cursor) on screen, the page at the front: style
// recalculations and task time, over five seconds.
async function blinkWork(browser, url) {
  const session = await openSession(browser, url);
  const { page } = session;
  await page.bringToFront();
  await toMenu(page);
  await page.keyboard.press('1');
  await waitForState(page, 'waiting', guessLine1);
  await page.keyboard.type(String(hiddenNumber));
  await page.keyboard.press('Enter');
  await waitForState(page, 'waiting', guessClosing);
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics
    .map((m) => [m.name, m.value]));
  const before = await metrics();
  await new Promise((resolve) => { setTimeout(resolve, 5000); });
  const after = await metrics();
  await cdp.detach();
  await session.close();
  const seconds = after.Timestamp - before.Timestamp;
  return { recalcs: (after.RecalcStyleCount - before.RecalcStyleCount) / seconds,
    taskMs: (1000 * (after.TaskDuration - before.TaskDuration)) / seconds };
}

const size = siteSize();
let blinking = null;
const oneFileBytes = readFileSync(oneFile);
const server = await serveSite(siteDir);
const chromium = await startBrowser();
const promptTimes = [];
const emptyTimes = [];
const oneFileTimes = [];
try {
  await timeLoad(chromium.browser, server.url, true);  // the first run warms the browser itself
  for (let i = 0; i < runs; ++i) {
    promptTimes.push(await timeLoad(chromium.browser, server.url, true));
    emptyTimes.push(await timeLoad(chromium.browser, server.url + emptyPath.slice(1), false));
    oneFileTimes.push(await timeLoad(chromium.browser, pathToFileURL(oneFile).href, true));
  }
  blinking = await blinkWork(chromium.browser, server.url);
} finally {
  await chromium.close();
  await server.close();
}

console.log('\nThe site, build-web/site:\n');
console.log('| file | size | gzip -9 |\n| --- | --- | --- |');
for (const f of size.files) console.log(`| ${f.name} | ${f.size} B | ${f.gzipped} B |`);
console.log(`| all ${size.files.length} files | ${kB(size.size)} | ${kB(size.gzipped)} |`);
const prompt_ = median(promptTimes);
const empty = median(emptyTimes);
console.log('\n| figure | site | empty page | ratio | target |\n| --- | --- | --- | --- | --- |');
console.log(`| size, all files gzip-compressed | ${kB(size.gzipped)} | – | – | < ${kB(sizeTarget)} ${size.gzipped < sizeTarget ? '✓' : '✗'} |`);
console.log(`| navigation to the name prompt / to the empty page's load, no cache (median of ${runs} paired runs) | ` +
  `${prompt_.toFixed(1)} ms | ${empty.toFixed(1)} ms | ${(prompt_ / empty).toFixed(2)}x | – |`);
console.log(`| the one file, servisy.html: size, gzip-compressed | ${kB(oneFileBytes.length)}, ` +
  `${kB(gzipSync(oneFileBytes, { level: 9 }).length)} | – | – | – |`);
console.log(`| the one file from disk: navigation to the name prompt (median of ${runs}) | ` +
  `${median(oneFileTimes).toFixed(1)} ms | ${empty.toFixed(1)} ms | ${(median(oneFileTimes) / empty).toFixed(2)}x | – |`);
console.log(`| the win's blinking line on screen: style recalculations, main-thread task time a second | ` +
  `${blinking.recalcs.toFixed(1)}, ${blinking.taskMs.toFixed(1)} ms | – | – | – |`);
console.log(`\n(site ${Math.min(...promptTimes).toFixed(1)} to ${Math.max(...promptTimes).toFixed(1)} ms, ` +
  `empty page ${Math.min(...emptyTimes).toFixed(1)} to ${Math.max(...emptyTimes).toFixed(1)} ms)`);
if (process.argv.includes('--strict') && size.gzipped >= sizeTarget) process.exitCode = 1;
