// A headless Chromium (Debian's, found on PATH) with a fresh profile that is
// removed again on close.
import { mkdtempSync, rmSync, accessSync, constants } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import puppeteer from 'puppeteer-core';

export function findOnPath(name) {
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    try {
      accessSync(join(dir, name), constants.X_OK);
      return join(dir, name);
    } catch {
      // not in this one
    }
  }
  return null;
}

// throttled: as a user's browser is, a tab in the background slowed;
// otherwise pages side by side keep their timers.
export async function startBrowser({ throttled = false } = {}) {
  const executablePath = findOnPath('chromium');
  if (!executablePath) throw new Error('no chromium on PATH (tools/deps.sh installs it)');
  const profile = mkdtempSync(join(tmpdir(), 'servisy-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--mute-audio',
    `--user-data-dir=${profile}`,
  ];
  if (!throttled) {
    args.push('--disable-background-timer-throttling', '--disable-renderer-backgrounding',
      '--disable-backgrounding-occluded-windows');
  }
  // Chromium's sandbox refuses to start as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  let browser;
  try {
    // Over a pipe: if this process dies, Chromium sees the pipe close and ends.
    browser = await puppeteer.launch({ executablePath, args, ignoreDefaultArgs: true, pipe: true });
  } catch (error) {
    rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  return {
    browser,
    async close() {
      try {
        await browser.close();
      } finally {
        rmSync(profile, { recursive: true, force: true });
      }
    },
  };
}
