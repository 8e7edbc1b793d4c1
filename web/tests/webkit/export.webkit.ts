import { execFile } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import Big from 'big.js';
import { describe, expect, test } from 'vitest';
import { formatMoney } from '../../logic/formats';
import { formatGapValue } from '../../logic/records/yieldGap';
import { typedFullDay } from '../publishedFigures';
import { useAppWindow, waitFor } from './webkitApp';

const app = useAppWindow();

const productField = (label: string): string => `input[aria-label="${label} gerçek kilogram"]`;

async function saveShift(date: string, whole: string, backless: string): Promise<void> {
  await app().click('#trackingEntryTab');
  await app().expectVisible('#trackingEntryContent');
  await app().typeInto('#dailyDateText', date);
  await app().press('Tab');
  await app().typeInto('#dailyWholeKg', whole);
  await app().typeInto('#dailyBacklessKg', backless);
  for (const [label, amount] of typedFullDay) await app().typeInto(productField(label), amount);
  await app().click('#saveDailyRecordBtn');
  await waitFor(`the shift of ${date} to be saved`, async () => {
    const text = await app().evaluate(
      () => document.getElementById('dailySavedText')?.textContent ?? '',
    );
    return {
      done: text.startsWith(`Kayıt saklandı: ${Number(date.slice(0, 2))} Kasım`),
      seen: text,
    };
  });
}

/**
 * Keeps what the page hands the browser as a download, base64, on the page itself: WebKitGTK's
 * MiniBrowser under WebDriver saves downloads nowhere a test can read.
 */
async function catchDownloads(): Promise<void> {
  await app().evaluate(() => {
    const kept = window as unknown as { caught?: string[] };
    kept.caught = [];
    HTMLAnchorElement.prototype.click = function keep(this: HTMLAnchorElement) {
      void fetch(this.href)
        .then((answer) => answer.arrayBuffer())
        .then((buffer) => {
          let binary = '';
          for (const byte of new Uint8Array(buffer)) binary += String.fromCharCode(byte);
          kept.caught?.push(btoa(binary));
        });
    };
  });
}

async function download(button: string, count: number): Promise<Buffer> {
  await app().click(button);
  const caught = await waitFor(`download ${count} from ${button}`, async () => {
    const seen = await app().evaluate(
      () => (window as unknown as { caught?: string[] }).caught ?? [],
    );
    return { done: seen.length >= count, seen };
  });
  return Buffer.from(caught[count - 1] ?? '', 'base64');
}

describe('exports in WebKitGTK', () => {
  test('a month with decimal weights exports both files, each value as the page shows it', async () => {
    await app().open();
    await saveShift('11.11.2026', '700', '300');
    await saveShift('12.11.2026', '700,1', '300,2');
    await app().click('#trackingMonthlyTab');
    await app().click('#monthlyResultMonthButton');
    await app().expectVisible('#monthlyMonthPicker');
    await app().click('#monthlyMonthPickerNext');
    await app().click('#monthlyMonthPickerMonths [data-month="2026-11"]');
    await app().expectTexts({
      '#monthlyResultTitle': 'Kasım 2026',
      '#trackedOperationShifts': '2',
    });
    await catchDownloads();

    const text = (await download('#reportExportCsvBtn', 1)).toString('utf8');
    const [head = [], ...rows] = text
      .replace('\uFEFF', '')
      .split('\r\n')
      .slice(0, -1)
      .map((line) => line.split(';'));
    const column = (title: string): string[] => rows.map((row) => row[head.indexOf(title)] ?? '');
    const total = (title: string): Big =>
      column(title).reduce((sum, value) => sum.plus(value.replace(',', '.')), new Big(0));
    expect(column('İri Piliç Girişi')).toEqual(['700,000', '700,100']);
    const shown = await app().evaluate(() =>
      Object.fromEntries(
        ['Purchase', 'Revenue', 'Fixed', 'Profit', 'YieldGap'].map((name) => [
          name,
          document.getElementById(`trackedOperation${name}`)?.textContent ?? '',
        ]),
      ),
    );
    expect({
      Purchase: formatMoney(total('Tahmini Alış')),
      Revenue: formatMoney(total('Tahmini Satış')),
      Fixed: formatMoney(total('İşletme Gideri')),
      Profit: formatMoney(total('Tahmini Kâr')),
      YieldGap: formatGapValue(total('Verim Farkının Değeri')),
    }).toEqual(shown);

    // The workbook's revenue cells are numbers equal to the CSV's.
    const folder = await mkdtemp(join(tmpdir(), 'verimora-webkit-sheet-'));
    try {
      const file = join(folder, 'tablo.xlsx');
      await writeFile(file, await download('#reportExportXlsxBtn', 2));
      const { stdout: sheet } = await promisify(execFile)('unzip', [
        '-p',
        file,
        'xl/worksheets/sheet1.xml',
      ]);
      const letter = String.fromCharCode(65 + head.indexOf('Tahmini Satış'));
      const cells = [2, 3].map((row) =>
        new RegExp(`<c r="${letter}${row}"([^>]*)><v>([^<]*)</v>`).exec(sheet),
      );
      expect(cells.map((cell) => /\bt="/.test(cell?.[1] ?? ''))).toEqual([false, false]);
      expect(cells.map((cell) => cell?.[2])).toEqual(
        column('Tahmini Satış').map((value) => String(Number(value.replace(',', '.')))),
      );
    } finally {
      await rm(folder, { recursive: true, force: true });
    }
  });
});
