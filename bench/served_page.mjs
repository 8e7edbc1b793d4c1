// A fresh verimora-serve and a headless Chromium page on it, started and ready, for the
// benchmarks that measure inside the page. Everything is stopped and removed afterwards.

import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';

// A quiet headless Chromium: nothing of its own on the network or the CPU while a figure is taken.
export const chromiumArgs = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export async function withServedPage(measure) {
  const dataDir = await mkdtemp(join(tmpdir(), 'verimora-bench-'));
  const serve = spawn('build/verimora-serve', ['--port', '0', '--data-dir', dataDir], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = await new Promise((resolve) =>
    createInterface({ input: serve.stdout }).once('line', resolve),
  );
  // A returning user: the start-up guide has been dismissed and stays out of the measured page.
  await fetch(new URL('/__host/invoke', url), {
    method: 'POST',
    headers: { Origin: new URL(url).origin, 'Content-Type': 'application/json' },
    body: JSON.stringify({
      name: 'store_put',
      args: { key: 'preferences.onboardingHidden', value: true },
    }),
  });
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: chromiumArgs,
  });
  try {
    const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
    await page.goto(url);
    await page.waitForSelector('html[data-startup-done="true"]');
    await measure(page);
  } finally {
    await browser.close();
    serve.kill('SIGTERM');
    await rm(dataDir, { recursive: true, force: true });
  }
}
