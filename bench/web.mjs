// The site's benchmark (part of `make bench`): its size, whole and
// gzip-compressed, and in a headless Chromium the time from navigation to
// the name prompt with the program waiting for a key, beside the time to
// load an empty page from the same server. Each time is the median of
// paired runs: a first visit (no cache, a fresh browser context), then a
// repeat visit in a new tab of the same context (the browser's cache on,
// and for the site its service worker in charge).
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';
import { builtPath } from '../harness/web/builds.mjs';
import { startBrowser } from '../harness/web/browser.mjs';
import { emptyPath, serveSite } from '../harness/web/server.mjs';
import { hiddenNumber } from '../harness/web/model.mjs';
import { openSession, toMenu, waitForState } from '../harness/web/session.mjs';
import { guessClosing, guessLine1, namePrompt } from '../harness/web/texts.mjs';

const siteDir = builtPath('SERVISY_SITE');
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

// Until the prompt is on row 1 and the program waits for a key: the
// moment, from the start of navigation, that the page takes keys.
function watchForPrompt(text) {
  new MutationObserver((_, observer) => {
    const screen = document.getElementById('screen');
    const row = screen?.querySelector('.row');
    if (row && row.textContent.trimEnd() === text && screen.dataset.state === 'waiting') {
      window.promptAt = performance.now();
      observer.disconnect();
    }
  }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
}

// Milliseconds from the start of navigation: to the prompt for the site,
// to the end of the load event for the empty page.
async function timeVisit(page, url, site) {
  await page.goto(url, { waitUntil: 'load' });
  if (site) {
    await page.waitForFunction(() => window.promptAt !== undefined, { polling: 'mutation', timeout: 60_000 });
    return await page.evaluate(() => window.promptAt);
  }
  return await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd);
}

async function newPage(context, site) {
  const page = await context.newPage();
  if (site) await page.evaluateOnNewDocument(watchForPrompt, prompt);
  return page;
}

// A first visit, and with `repeat` a second one in a new tab of the same
// context once the first tab is closed: by then the site's service worker
// has installed and keeps every file (it registers at the first prompt).
async function timeVisits(browser, url, { site, repeat }) {
  const context = await browser.createBrowserContext();
  try {
    const first = await newPage(context, site);
    await first.setCacheEnabled(false);
    const times = { first: await timeVisit(first, url, site) };
    if (!repeat) return times;
    if (site) {
      await first.waitForFunction(() => navigator.serviceWorker.controller?.state === 'activated',
        { polling: 100, timeout: 60_000 });
    }
    await first.close();
    const again = await newPage(context, site);
    times.repeat = await timeVisit(again, url, site);
    if (site) {
      assert.ok(await again.evaluate(() => navigator.serviceWorker.controller !== null),
        'the repeat visit is the service worker\'s');
    }
    return times;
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
const promptAgainTimes = [];
const emptyAgainTimes = [];
const oneFileTimes = [];
try {
  // the first run warms the browser itself
  await timeVisits(chromium.browser, server.url, { site: true, repeat: true });
  for (let i = 0; i < runs; ++i) {
    const site = await timeVisits(chromium.browser, server.url, { site: true, repeat: true });
    const empty = await timeVisits(chromium.browser, server.url + emptyPath.slice(1), { site: false, repeat: true });
    const one = await timeVisits(chromium.browser, pathToFileURL(oneFile).href, { site: true, repeat: false });
    promptTimes.push(site.first);
    promptAgainTimes.push(site.repeat);
    emptyTimes.push(empty.first);
    emptyAgainTimes.push(empty.repeat);
    oneFileTimes.push(one.first);
  }
  blinking = await blinkWork(chromium.browser, server.url);
} finally {
  await chromium.close();
  await server.close();
}

console.log(`\nThe site, ${siteDir}:\n`);
console.log('| file | size | gzip -9 |\n| --- | --- | --- |');
for (const f of size.files) console.log(`| ${f.name} | ${f.size} B | ${f.gzipped} B |`);
console.log(`| all ${size.files.length} files | ${kB(size.size)} | ${kB(size.gzipped)} |`);
// Each ratio is the median of the runs' own ratios, the pair measured
// one after the other.
const ratio = (site, empty) => median(site.map((t, i) => t / empty[i]));
const firstTarget = 2;
const repeatTarget = 1.5;
const firstRatio = ratio(promptTimes, emptyTimes);
const repeatRatio = ratio(promptAgainTimes, emptyAgainTimes);
const oneFileRatio = ratio(oneFileTimes, emptyTimes);
const met = (r, target) => `<= ${target.toFixed(1)}x ${r <= target ? '✓' : '✗'}`;
const ms = (values) => `${median(values).toFixed(1)} ms`;
console.log('\n| figure | site | empty page | ratio | target |\n| --- | --- | --- | --- | --- |');
console.log(`| size, all files gzip-compressed | ${kB(size.gzipped)} | – | – | < ${kB(sizeTarget)} ${size.gzipped < sizeTarget ? '✓' : '✗'} |`);
console.log(`| first visit, no cache: navigation to the name prompt taking keys / to the empty page's load (median of ${runs} paired runs) | ` +
  `${ms(promptTimes)} | ${ms(emptyTimes)} | ${firstRatio.toFixed(2)}x | ${met(firstRatio, firstTarget)} |`);
console.log(`| repeat visit, a new tab, cache on, the service worker in charge: the same (median of ${runs}) | ` +
  `${ms(promptAgainTimes)} | ${ms(emptyAgainTimes)} | ${repeatRatio.toFixed(2)}x | ${met(repeatRatio, repeatTarget)} |`);
console.log(`| the one file, servisy.html: size, gzip-compressed | ${kB(oneFileBytes.length)}, ` +
  `${kB(gzipSync(oneFileBytes, { level: 9 }).length)} | – | – | – |`);
console.log(`| the one file from disk, first visit: navigation to the name prompt taking keys (median of ${runs}) | ` +
  `${ms(oneFileTimes)} | ${ms(emptyTimes)} | ${oneFileRatio.toFixed(2)}x | – |`);
console.log(`| the win's blinking line on screen: style recalculations, main-thread task time a second | ` +
  `${blinking.recalcs.toFixed(1)}, ${blinking.taskMs.toFixed(1)} ms | – | – | – |`);
const range = (values) => `${Math.min(...values).toFixed(1)} to ${Math.max(...values).toFixed(1)} ms`;
console.log(`\n(first visits: site ${range(promptTimes)}, empty page ${range(emptyTimes)}; ` +
  `repeat visits: site ${range(promptAgainTimes)}, empty page ${range(emptyAgainTimes)})`);
const missed = size.gzipped >= sizeTarget || firstRatio > firstTarget || repeatRatio > repeatTarget;
if (process.argv.includes('--strict') && missed) process.exitCode = 1;
