// Median time to draw each tracking page for a new selection, measured inside
// headless Chromium against verimora-serve. Prints figures only.
//
//   node bench/tracking_render.mjs [SAMPLES]

import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';

const samples = Number(process.argv[2] ?? 101);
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
  // The calendar draws its day buttons when it opens.
  await page.click('#trackingResultsTab');
  await page.click('#dailyResultDateButton');

  // Each action changes the selection and redraws one page synchronously.
  const cases = {
    'records page (a day chosen in the calendar)': (step) => {
      const days = document.querySelectorAll('#recordCalendarDays [data-date]');
      days[step % days.length].click();
    },
    'monthly report (another month)': (step) => {
      const field = document.getElementById('monthlyResultMonth');
      field.value = `2025-${String((step % 12) + 1).padStart(2, '0')}`;
      field.dispatchEvent(new Event('change', { bubbles: true }));
    },
    'yearly report (another measure)': (step) => {
      const buttons = document.querySelectorAll('[data-yearly-measure]');
      buttons[step % buttons.length].click();
    },
  };
  for (const [name, action] of Object.entries(cases)) {
    const result = await page.evaluate(
      ({ source, samples }) => {
        const act = new Function(`return (${source})`)();
        // The page clock is coarse (about 0.1 ms), so each sample times a batch.
        const batch = 10;
        const times = [];
        for (let sample = 0; sample < samples; sample += 1) {
          const start = performance.now();
          for (let step = 0; step < batch; step += 1) act(sample * batch + step);
          times.push(((performance.now() - start) * 1000) / batch);
        }
        times.sort((a, b) => a - b);
        return {
          median: times[Math.floor(times.length / 2)],
          p90: times[Math.floor(times.length * 0.9)],
        };
      },
      { source: action.toString(), samples },
    );
    console.log(
      `${name}: median ${result.median.toFixed(0)} µs, p90 ${result.p90.toFixed(0)} µs (${samples} samples of 10)`,
    );
  }
} finally {
  await browser.close();
  serve.kill('SIGTERM');
  await rm(dataDir, { recursive: true, force: true });
}
