import { readFile } from 'node:fs/promises';
import type { Download, Page } from '@playwright/test';
import { expect, openApp, test } from './serve.fixture';

/** Clicks `button` and reads the file the page downloads. */
async function downloaded(page: Page, button: string): Promise<{ name: string; bytes: Buffer }> {
  const download: Promise<Download> = page.waitForEvent('download');
  await page.locator(button).click();
  const file = await download;
  const path = await file.path();
  return { name: file.suggestedFilename(), bytes: await readFile(path) };
}

async function openMonthlyReport(page: Page): Promise<void> {
  await openApp(page);
  await page.locator('#trackingMonthlyTab').click();
  await expect(page.locator('#monthlyReportView')).toBeVisible();
}

test('the monthly report downloads its shifts as a workbook and as a Turkish CSV', async ({
  page,
}) => {
  await openMonthlyReport(page);
  const workbook = await downloaded(page, '#reportExportXlsxBtn');
  expect(workbook.name).toBe('Verimora Ekim 2025 vardiyaları.xlsx');
  // A workbook is a zip: it opens with "PK".
  expect(workbook.bytes.subarray(0, 2).toString('latin1')).toBe('PK');
  await expect(page.locator('#reportExportStatus')).toHaveText(
    'Dosya indirildi: Verimora Ekim 2025 vardiyaları.xlsx',
  );

  const csv = await downloaded(page, '#reportExportCsvBtn');
  const text = csv.bytes.toString('utf8');
  expect(text.startsWith('\uFEFFTarih;Vardiya;Kayıt;Bayi / Kişi;Ekip;')).toBe(true);
  const lines = text.split('\r\n');
  // The heading, 23 shifts and the empty rest after the last line end.
  expect(lines).toHaveLength(25);
  // 1 October: 919 kg, score 96, no finance of its own, +2.895 TL of yield gap.
  expect(lines[1]).toBe('01.10.2025;Akşam;Örnek;;;634;285;919;96;;;;;;2895');
});

test('the yearly report downloads twelve months and the year', async ({ page }) => {
  await openMonthlyReport(page);
  await page.locator('#yearlyReportTab').click();
  await expect(page.locator('#yearlyReportView')).toBeVisible();
  const csv = await downloaded(page, '#reportExportCsvBtn');
  expect(csv.name).toBe('Verimora 2025 yıllık rapor.csv');
  const lines = csv.bytes.toString('utf8').split('\r\n');
  expect(lines[1]?.startsWith('Ocak 2025;')).toBe(true);
  expect(lines[13]?.startsWith('Yıl toplamı;261;261;')).toBe(true);
  expect(lines[13]?.endsWith(';761000')).toBe(true);
});

test('records of a chosen date range download, and a wrong range is said so', async ({ page }) => {
  await openApp(page);
  await page.locator('#trackingResultsTab').click();
  await page.locator('#recordsExportBtn').click();
  await expect(page.locator('#recordsExportOverlay')).toBeVisible();
  // The shown record's month is offered.
  await expect(page.locator('#recordsExportFrom')).toHaveValue('01.10.2025');
  await expect(page.locator('#recordsExportTo')).toHaveValue('31.10.2025');

  await page.locator('#recordsExportFrom').fill('05.10.2025');
  await page.locator('#recordsExportTo').fill('01.10.2025');
  await page.locator('#recordsExportCsvBtn').click();
  await expect(page.locator('#recordsExportStatus')).toHaveText(
    'Başlangıç tarihi bitiş tarihinden sonra olamaz.',
  );
  await page.locator('#recordsExportTo').fill('31.13.2025');
  await page.locator('#recordsExportCsvBtn').click();
  await expect(page.locator('#recordsExportStatus')).toContainText('gg.aa.yyyy');

  await page.locator('#recordsExportFrom').fill('30.09.2025');
  await page.locator('#recordsExportTo').fill('02.10.2025');
  const csv = await downloaded(page, '#recordsExportCsvBtn');
  expect(csv.name).toBe('Verimora kayıtlar 30.09.2025-02.10.2025.csv');
  const dates = csv.bytes
    .toString('utf8')
    .split('\r\n')
    .slice(1, -1)
    .map((line) => line.slice(0, 10));
  expect(dates).toEqual(['30.09.2025', '01.10.2025', '02.10.2025']);
});
