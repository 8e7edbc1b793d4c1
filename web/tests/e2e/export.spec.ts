import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import type { Download, Page } from '@playwright/test';
import Big from 'big.js';
import { formatMoney } from '../../logic/formats';
import { formatGapValue } from '../../logic/records/yieldGap';
import { typedFullDay } from '../publishedFigures';
import { expect, openApp, test } from './serve.fixture';
import { saveShift, showMonth } from './shifts';

/** Clicks `button` and reads the file the page downloads. */
async function downloaded(page: Page, button: string): Promise<{ name: string; bytes: Buffer }> {
  const download: Promise<Download> = page.waitForEvent('download');
  await page.locator(button).click();
  const file = await download;
  const path = await file.path();
  return { name: file.suggestedFilename(), bytes: await readFile(path) };
}

/** One member of a workbook's zip, as text. */
async function workbookMember(workbook: Buffer, member: string): Promise<string> {
  const folder = await mkdtemp(join(tmpdir(), 'verimora-sheet-'));
  try {
    const file = join(folder, 'tablo.xlsx');
    await writeFile(file, workbook);
    return (await promisify(execFile)('unzip', ['-p', file, member])).stdout;
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}

/** The first sheet's cells of a workbook, by reference ("J2"): the type attribute and value. */
async function sheetCells(
  workbook: Buffer,
): Promise<Map<string, { type: string | null; value: string }>> {
  const sheet = await workbookMember(workbook, 'xl/worksheets/sheet1.xml');
  const cells = new Map<string, { type: string | null; value: string }>();
  for (const match of sheet.matchAll(/<c r="([A-Z]+\d+)"([^>]*)>(?:<v>([^<]*)<\/v>)?/g)) {
    const type = /\bt="([^"]+)"/.exec(match[2] ?? '')?.[1] ?? null;
    cells.set(match[1] ?? '', { type, value: match[3] ?? '' });
  }
  return cells;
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
  // The firm and the report are named where a spreadsheet program shows and prints them.
  expect(await workbookMember(workbook.bytes, 'docProps/app.xml')).toContain(
    '<Company>Örnek İşletme</Company>',
  );
  expect(await workbookMember(workbook.bytes, 'xl/worksheets/sheet1.xml')).toContain(
    '<oddHeader>&amp;LÖrnek İşletme&amp;CEkim 2025 Vardiyaları&amp;RSayfa &amp;P / &amp;N</oddHeader>',
  );

  const csv = await downloaded(page, '#reportExportCsvBtn');
  const text = csv.bytes.toString('utf8');
  // Sample shifts have no customer or crew of their own, so those columns are left out.
  expect(text.startsWith('\uFEFFTarih;Vardiya;Kayıt;İri Piliç Girişi;')).toBe(true);
  const lines = text.split('\r\n');
  // The heading, 23 shifts and the empty rest after the last line end.
  expect(lines).toHaveLength(25);
  // 1 October: 919 kg, score 96, no finance of its own, +2.895 TL of yield gap.
  expect(lines[1]).toBe('01.10.2025;Akşam;Örnek;634,000;285,000;919,000;96;;;;;;2895,00');

  // The line speaks of the monthly report's file: the yearly report does not show it.
  await page.locator('#yearlyReportTab').click();
  await expect(page.locator('#yearlyReportView')).toBeVisible();
  await expect(page.locator('#reportExportStatus')).toHaveText('');
  await page.locator('#monthlyReportTab').click();
  await expect(page.locator('#reportExportStatus')).toHaveText('');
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
  expect(lines[13]?.endsWith(';761000,00')).toBe(true);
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

/** The cells of a CSV line, split at the ";" between fields (no field here holds one). */
const cells = (line: string): string[] => line.split(';');

/** A CSV amount ("-597,50") as the exact decimal it states. */
const csvAmount = (text: string): Big => new Big(text.replace(',', '.'));

test('a month with decimal weights exports both files, each value as the page shows it', async ({
  page,
}) => {
  test.setTimeout(120_000);
  await openApp(page);
  const amounts = Object.fromEntries(typedFullDay);
  await saveShift(page, {
    date: '06.07.2026',
    shift: 'Gündüz',
    whole: '700',
    backless: '300',
    amounts,
  });
  await saveShift(page, {
    date: '07.07.2026',
    shift: 'Akşam',
    whole: '700,1',
    backless: '300,2',
    amounts,
  });
  await showMonth(page, '2026-07');
  await expect(page.locator('#monthlyResultTitle')).toHaveText('Temmuz 2026');
  const figure = (id: string) => page.locator(`#${id}`).innerText();
  const shownRows = await page.locator('#monthlyResultsBody tr .gap-value').allInnerTexts();
  expect(shownRows).toHaveLength(2);

  const csv = await downloaded(page, '#reportExportCsvBtn');
  const lines = csv.bytes.toString('utf8').split('\r\n').slice(0, -1);
  const head = cells(lines[0]?.replace('\uFEFF', '') ?? '');
  // No shift has a customer or a crew: the columns are left out.
  expect(head).not.toContain('Bayi / Kişi');
  expect(head).not.toContain('Ekip');
  const rows = lines.slice(1).map(cells);
  const column = (title: string): string[] => rows.map((row) => row[head.indexOf(title)] ?? '');
  // Kilograms to the gram, money to the kuruş: the precision the pages show.
  expect(column('İri Piliç Girişi')).toEqual(['700,000', '700,100']);
  expect(column('Sırtsız Göğüs Girişi')).toEqual(['300,000', '300,200']);
  for (const title of ['Tahmini Alış', 'Tahmini Satış', 'İşletme Gideri', 'Tahmini Kâr']) {
    for (const value of column(title)) expect(value, title).toMatch(/^-?\d+,\d{2}$/);
  }
  // Each shift's yield gap as its row shows it, and the column adds up to the month's total.
  const gaps = column('Verim Farkının Değeri');
  expect(gaps.map((value) => formatGapValue(csvAmount(value)))).toEqual(shownRows);
  const total = (title: string): Big =>
    column(title).reduce((sum, value) => sum.plus(csvAmount(value)), new Big(0));
  expect(formatGapValue(total('Verim Farkının Değeri'))).toBe(
    await figure('trackedOperationYieldGap'),
  );
  expect(formatMoney(total('Tahmini Alış'))).toBe(await figure('trackedOperationPurchase'));
  expect(formatMoney(total('Tahmini Satış'))).toBe(await figure('trackedOperationRevenue'));
  expect(formatMoney(total('İşletme Gideri'))).toBe(await figure('trackedOperationFixed'));
  expect(formatMoney(total('Tahmini Kâr'))).toBe(await figure('trackedOperationProfit'));

  // The workbook holds the same values, as numbers.
  const workbook = await downloaded(page, '#reportExportXlsxBtn');
  const sheet = await sheetCells(workbook.bytes);
  const revenueColumn = String.fromCharCode(65 + head.indexOf('Tahmini Satış'));
  const revenues = [2, 3].map((row) => sheet.get(`${revenueColumn}${row}`));
  for (const cell of revenues) expect(cell?.type, 'a number cell').toBeNull();
  expect(revenues.map((cell) => cell?.value)).toEqual(
    column('Tahmini Satış').map((value) => String(Number(csvAmount(value)))),
  );
});
