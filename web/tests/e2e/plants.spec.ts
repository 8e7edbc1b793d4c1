import { readFile } from 'node:fs/promises';
import { resolve } from 'node:path';
import type { Download, Page } from '@playwright/test';
import { expect, openApp, test } from './serve.fixture';
import { servedHost, type RunningServe } from '../serve';
import { onSharedServer } from './sharedComputers';

// Two plants on one shared PostgreSQL server, each a verimora-serve with its own --plant: the
// reports show this plant or "Tüm tesisler", the yearly one each plant beside the others, and the
// exports name every row's plant.

test.describe.configure({ mode: 'serial', timeout: 120_000 });

const shared = onSharedServer();
const computer = shared.computer;

async function saveShifts(serve: RunningServe, shifts: readonly [string, string, string][]) {
  const file = resolve(import.meta.dirname, '../../../host/tests/data/saved_shift.json');
  const { record } = JSON.parse(await readFile(file, 'utf8')) as {
    record: { summary: object; payload: object };
  };
  for (const [id, date, shift] of shifts) {
    await servedHost(serve.url).invoke('records_save', {
      id,
      date,
      shift,
      summary: record.summary,
      payload: record.payload,
    });
  }
}

/** Clicks `button` and reads the CSV the page downloads, as its lines of fields. */
async function downloadedCsv(page: Page, button: string): Promise<string[][]> {
  const download: Promise<Download> = page.waitForEvent('download');
  await page.locator(button).click();
  const text = (await readFile(await (await download).path())).toString('utf8');
  return text
    .replace(/^\uFEFF/, '')
    .split('\r\n')
    .filter((line) => line !== '')
    .map((line) => line.split(';'));
}

test('the yearly report shows this plant or every plant with each one’s row and the total, and its export names the plant', async ({
  page,
}) => {
  const merkez = await computer('Merkez Tesis');
  const ikinci = await computer('İkinci Tesis');
  await saveShifts(merkez, [
    ['1a2b3c4d-0000-4000-8000-000000000001', '2026-06-02', 'Gündüz'],
    ['1a2b3c4d-0000-4000-8000-000000000002', '2026-06-03', 'Gündüz'],
  ]);
  await saveShifts(ikinci, [['1a2b3c4d-0000-4000-8000-000000000003', '2026-06-02', 'Akşam']]);

  await openApp(page, merkez.url);
  await page.click('#trackingMonthlyTab');
  await page.click('#yearlyReportTab');
  await expect(page.locator('#yearlyResultTitle')).toHaveText('2026 Yıllık Rapor');
  await expect(page.locator('#yearlyPlantChoice')).toBeVisible();
  await expect(page.locator('#yearlyPlant option:checked')).toHaveText('Merkez Tesis');
  await expect(page.locator('#yearlyShifts')).toHaveText('2');
  await expect(page.locator('#yearlyPlantsPanel')).toBeHidden();

  await page.selectOption('#yearlyPlant', { label: 'Tüm tesisler' });
  await expect(page.locator('#yearlyShifts')).toHaveText('3');
  await expect(page.locator('#yearlyPlantsPanel')).toBeVisible();
  const plantRows = page.locator('#yearlyPlantsBody tr');
  await expect(plantRows.locator('th')).toHaveText(['İkinci Tesis', 'Merkez Tesis']);
  await expect(plantRows.nth(0).locator('td').first()).toHaveText('1');
  await expect(plantRows.nth(1).locator('td').first()).toHaveText('2');
  const total = page.locator('#yearlyPlantsFoot tr');
  await expect(total.locator('th')).toHaveText('Tüm tesisler');
  await expect(total.locator('td').nth(0)).toHaveText('3');
  // Two plants working on 2 June make one worked day of the whole.
  await expect(total.locator('td').nth(1)).toHaveText('2');

  // Printed, the report says whose it is.
  await page.emulateMedia({ media: 'print' });
  await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
  await expect(page.locator('.page:not([hidden]) > .print-header .print-header-period')).toHaveText(
    '2026 · Tüm tesisler',
  );
  await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
  await page.emulateMedia({ media: null });

  const year = await downloadedCsv(page, '#reportExportCsvBtn');
  expect(year[0]?.slice(0, 3)).toEqual(['Tesis', 'Ay', 'Vardiya']);
  expect(year.find((row) => row[1] === 'Haziran 2026')?.slice(0, 3)).toEqual([
    'Tüm tesisler',
    'Haziran 2026',
    '3',
  ]);
  expect(year.filter((row) => row[1] === 'Yıl toplamı').map((row) => row.slice(0, 3))).toEqual([
    ['Tüm tesisler', 'Yıl toplamı', '3'],
    ['İkinci Tesis', 'Yıl toplamı', '1'],
    ['Merkez Tesis', 'Yıl toplamı', '2'],
  ]);

  // The monthly report keeps the choice, and each shift names its plant, on screen and in the file.
  await page.click('#monthlyReportTab');
  await expect(page.locator('#monthlyResultTitle')).toHaveText('Haziran 2026');
  await expect(page.locator('#monthlyPlant option:checked')).toHaveText('Tüm tesisler');
  await expect(page.locator('#monthlyResultsBody tr')).toHaveCount(3);
  await expect(page.locator('#monthlyResultsBody .shift-plant')).toHaveText([
    'Merkez Tesis',
    'İkinci Tesis',
    'Merkez Tesis',
  ]);
  const month = await downloadedCsv(page, '#reportExportCsvBtn');
  expect(month[0]?.slice(0, 2)).toEqual(['Tesis', 'Tarih']);
  expect(month.slice(1).map((row) => row.slice(0, 3))).toEqual([
    ['Merkez Tesis', '02.06.2026', 'Gündüz'],
    ['İkinci Tesis', '02.06.2026', 'Akşam'],
    ['Merkez Tesis', '03.06.2026', 'Gündüz'],
  ]);

  await page.selectOption('#monthlyPlant', { label: 'Merkez Tesis' });
  await expect(page.locator('#monthlyResultsBody tr')).toHaveCount(2);
  await expect(page.locator('#monthlyResultsBody .shift-plant')).toHaveCount(0);
});
