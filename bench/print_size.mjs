// The printouts of a month with six saved shifts, as PDF files: their size and page count from
// headless Chromium (page.pdf, A4, print media) and from the desktop program's engine, WebKitGTK
// (build/bench/print_pdf, through GTK's Print to File). Prints only.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" node bench/print_size.mjs [FOLDER]
//
// With FOLDER the PDFs are kept there. Without a display the WebKitGTK part is left out.

import { execFile, spawn } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { mkdir, mkdtemp, readFile, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { promisify } from 'node:util';
import { chromium } from 'playwright-core';
import { chromiumArgs } from './served_page.mjs';

const keep = process.argv[2] === undefined ? null : resolve(process.argv[2]);
const views = [
  { name: 'monthly report', view: 'month:2026-11' },
  { name: 'yearly report', view: 'year:2026' },
  { name: 'one shift', view: 'record:2026-11-04' },
];
const monthNames = [
  'Ocak',
  'Şubat',
  'Mart',
  'Nisan',
  'Mayıs',
  'Haziran',
  'Temmuz',
  'Ağustos',
  'Eylül',
  'Ekim',
  'Kasım',
  'Aralık',
];
const shifts = [
  ['2026-11-02', 'Gündüz'],
  ['2026-11-02', 'Akşam'],
  ['2026-11-03', 'Gündüz'],
  ['2026-11-04', 'Gece'],
  ['2026-11-05', 'Gündüz'],
  ['2026-11-06', 'Akşam'],
];

async function invoke(url, name, args) {
  const response = await fetch(new URL('/__host/invoke', url), {
    method: 'POST',
    headers: { Origin: new URL(url).origin, 'Content-Type': 'application/json' },
    body: JSON.stringify({ name, args }),
  });
  const reply = await response.json();
  if (reply.ok !== true) throw new Error(`${name}: ${reply.error}`);
}

// The host's own saved shift (the page's shape, checked by its tests), on six days of November.
async function saveShifts(url) {
  const { record } = JSON.parse(await readFile('host/tests/data/saved_shift.json', 'utf8'));
  for (const [date, shift] of shifts) {
    const payload = { ...record.payload, date, shift };
    await invoke(url, 'records_save', {
      id: randomUUID(),
      date,
      shift,
      summary: record.summary,
      payload,
    });
  }
  await invoke(url, 'store_put', { key: 'preferences.onboardingHidden', value: true });
}

// What print_pdf does in WebKitGTK, here in Chromium: show the view, then print it.
async function showInChromium(page, view) {
  const [kind, value] = view.split(':');
  // The reports' tab opens and closes its row of views: only opened when it is closed.
  if (kind !== 'record' && (await page.locator('#monthlyReportTab').isHidden())) {
    await page.click('#trackingMonthlyTab');
  }
  if (kind === 'month') {
    await page.click('#monthlyReportTab');
    await page.evaluate((month) => {
      const field = document.getElementById('monthlyResultMonth');
      field.value = month;
      field.dispatchEvent(new Event('change'));
    }, value);
    await page.waitForFunction(
      (month) =>
        document.getElementById('monthlyResultMonth').value === month &&
        document.querySelectorAll('#monthlyResultsBody tr').length > 0,
      value,
    );
  } else if (kind === 'year') {
    await page.click('#yearlyReportTab');
    await page.fill('#yearlyResultYear', value);
    await page.locator('#yearlyResultYear').press('Tab');
    await page.waitForFunction(
      (year) => document.getElementById('yearlyResultTitle').textContent.includes(year),
      value,
    );
  } else {
    const [year, month, day] = value.split('-');
    await page.click('#trackingResultsTab');
    await page.fill('#recordDateTyped', `${day}.${month}.${year}`);
    await page.locator('#recordDateTyped').press('Enter');
    await page.waitForFunction(
      (day) =>
        document.getElementById('dailyResultHeading').textContent === day &&
        !document.getElementById('dailyResultReport').hidden,
      `${Number(day)} ${monthNames[Number(month) - 1]} ${year}`,
    );
  }
}

async function pageCount(file) {
  try {
    const { stdout } = await promisify(execFile)('pdfinfo', [file]);
    return /^Pages:\s+(\d+)/mu.exec(stdout)?.[1] ?? '?';
  } catch {
    return '? (pdfinfo from poppler-utils reads it)';
  }
}

const dataDir = await mkdtemp(join(tmpdir(), 'verimora-print-'));
const out = keep ?? dataDir;
await mkdir(out, { recursive: true });
const serve = spawn('build/verimora-serve', ['--port', '0', '--data-dir', dataDir], {
  stdio: ['ignore', 'pipe', 'inherit'],
});
try {
  const url = await new Promise((done) =>
    createInterface({ input: serve.stdout }).once('line', done),
  );
  await saveShifts(url);
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: chromiumArgs,
  });
  try {
    const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
    await page.goto(url);
    await page.waitForSelector('html[data-startup-done="true"]');
    for (const { name, view } of views) {
      await showInChromium(page, view);
      const file = join(out, `chromium-${view.replace(':', '-')}.pdf`);
      await page.pdf({ path: file, format: 'A4', preferCSSPageSize: true });
      const { size } = await stat(file);
      console.log(
        `Chromium  ${name.padEnd(15)} ${String(size).padStart(9)} bytes, ${await pageCount(file)} pages`,
      );
    }
  } finally {
    await browser.close();
  }
  if (process.env.DISPLAY === undefined) {
    console.log('WebKitGTK: left out, no display (run under xvfb-run)');
  } else {
    for (const { name, view } of views) {
      const file = join(out, `webkitgtk-${view.replace(':', '-')}.pdf`);
      await promisify(execFile)('build/bench/print_pdf', [url, view, file]);
      const { size } = await stat(file);
      console.log(
        `WebKitGTK ${name.padEnd(15)} ${String(size).padStart(9)} bytes, ${await pageCount(file)} pages`,
      );
    }
  }
} finally {
  serve.kill('SIGTERM');
  await new Promise((done) => serve.once('exit', done));
  await rm(dataDir, { recursive: true, force: true });
}
