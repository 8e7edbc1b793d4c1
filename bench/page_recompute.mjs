// Median time of one input event on a costing page, measured inside headless
// Chromium against verimora-serve. One event recomputes every costing page that
// takes the value (the monthly plan follows the other two), so this is the
// whole cost a keystroke has. Prints figures only.
//
//   node bench/page_recompute.mjs [RUNS]

import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';

const runs = Number(process.argv[2] ?? 301);
const dataDir = await mkdtemp(join(tmpdir(), 'verimora-bench-'));
const serve = spawn('build/verimora-serve', ['--port', '0', '--data-dir', dataDir], {
  stdio: ['ignore', 'pipe', 'inherit'],
});
const url = await new Promise((resolve) =>
  createInterface({ input: serve.stdout }).once('line', resolve),
);
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: [
    '--headless',
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ],
});

try {
  const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
  await page.goto(url);
  await page.waitForSelector('html[data-startup-done="true"]');

  const cases = [
    [
      'whole chicken: sale price',
      '#partsBody tr[data-product="Kalçalı But"] input[data-field="price"]',
    ],
    ['whole chicken: bone price', '#wholeBonePrice'],
    ['backless breast: sale price', '#backlessSalePrice'],
    ['monthly operation: electricity', '#projectionElectricity'],
    // A weight keystroke rebuilds the daily product list; a product keystroke only redraws.
    ['daily entry: large chicken weight (rebuild)', '#dailyWholeKg'],
    ['daily entry: a product amount (redraw)', 'input[aria-label="Kalçalı But gerçek kilogram"]'],
  ];
  for (const [name, selector] of cases) {
    const micros = await page.evaluate(
      ({ selector, runs }) => {
        const input = document.querySelector(selector);
        // The page clock is coarse (about 0.1 ms), so each sample times a batch of events.
        const batch = 20;
        const times = [];
        for (let run = 0; run < runs; run += 1) {
          const start = performance.now();
          for (let event = 0; event < batch; event += 1) {
            input.value = String(90 + ((run + event) % 20)) + ',00';
            input.dispatchEvent(new Event('input', { bubbles: true }));
          }
          times.push(((performance.now() - start) * 1000) / batch);
        }
        times.sort((a, b) => a - b);
        return {
          median: times[Math.floor(times.length / 2)],
          p90: times[Math.floor(times.length * 0.9)],
        };
      },
      { selector, runs },
    );
    console.log(
      `${name}: median ${micros.median.toFixed(0)} µs, p90 ${micros.p90.toFixed(0)} µs (${runs} samples of 20 input events)`,
    );
  }
} finally {
  await browser.close();
  serve.kill('SIGTERM');
  await rm(dataDir, { recursive: true, force: true });
}
