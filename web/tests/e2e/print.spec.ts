import type { Page } from '@playwright/test';
import { printDateText } from '../../logic/frame/printText';
import { expect, openApp, test, typeInto } from './serve.fixture';
import { publishedDay, saveShift, showMonth } from './shifts';

// Printouts of a month with six saved shifts, as Chromium makes them: the header on top, no
// controls on paper, the file named after the report, and a PDF an e-mail takes.

const firm = 'Ağaç Üzüm Piliç';
const programTitle = 'Verimora PRO | Üretim, Verimlilik ve Kârlılık';
const sixShifts = [
  ['02.11.2026', 'Gündüz'],
  ['02.11.2026', 'Akşam'],
  ['03.11.2026', 'Gündüz'],
  ['04.11.2026', 'Gece'],
  ['05.11.2026', 'Gündüz'],
  ['06.11.2026', 'Akşam'],
] as const;

async function setFirmName(page: Page, name: string): Promise<void> {
  await page.locator('#headerSettingsBtn').click();
  await expect(page.locator('#settingsOverlay')).toHaveClass(/\bopen\b/);
  await typeInto(page, '#firmNameInput', name);
  await page.locator('#settingsSaveBtn').click();
  await expect(page.locator('#settingsSaveStatus')).toHaveText('Ayarlar kaydedildi.');
  await page.locator('#settingsCloseBtn').click();
}

/** Keeps the document's title as it stands at every beforeprint, after the page's own handler. */
async function recordTitlesAtPrint(page: Page): Promise<void> {
  await page.evaluate(() => {
    const titles: string[] = [];
    (window as { titlesAtPrint?: string[] }).titlesAtPrint = titles;
    window.addEventListener('beforeprint', () => titles.push(document.title));
  });
}

const titlesAtPrint = (page: Page) =>
  page.evaluate(() => (window as { titlesAtPrint?: string[] }).titlesAtPrint ?? []);

/** The PDF Chromium prints of the page, A4 as the print dialog offers it, and its page count. */
async function printedPdf(page: Page): Promise<{ bytes: number; pages: number }> {
  const pdf = await page.pdf({ format: 'A4', preferCSSPageSize: true });
  const counts = [...pdf.toString('latin1').matchAll(/\/Type\s*\/Pages\b[^>]*?\/Count\s+(\d+)/gu)];
  return { bytes: pdf.length, pages: Number(counts.at(-1)?.[1] ?? 0) };
}

const views = [
  {
    name: 'the monthly report',
    open: (page: Page) => showMonth(page, '2026-11'),
    title: 'Aylık Rapor',
    period: 'Kasım 2026',
    fileName: 'Aylık Rapor Kasım 2026',
    pages: [1, 2],
  },
  {
    name: 'the yearly report',
    open: async (page: Page) => {
      await page.click('#yearlyReportTab');
      await typeInto(page, '#yearlyResultYear', '2026');
      await page.locator('#yearlyResultYear').press('Tab');
      await expect(page.locator('#yearlyResultTitle')).toHaveText('2026 Yıllık Rapor');
    },
    title: 'Yıllık Rapor',
    period: '2026',
    fileName: 'Yıllık Rapor 2026',
    pages: [1, 3],
  },
  {
    name: 'a saved shift',
    open: async (page: Page) => {
      await page.click('#trackingResultsTab');
      await typeInto(page, '#recordDateTyped', '04.11.2026');
      await page.locator('#recordDateTyped').press('Enter');
      await expect(page.locator('#dailyResultTitle')).toHaveText('4 Kasım 2026 · Gece');
    },
    title: 'Günlük Kayıt',
    period: '4 Kasım 2026 · Gece',
    fileName: 'Günlük Kayıt 4 Kasım 2026 Gece',
    pages: [1, 2],
  },
];

test('a month of six shifts prints with its header, without controls, named and small', async ({
  page,
}) => {
  test.setTimeout(180_000);
  await openApp(page);
  for (const [date, shift] of sixShifts) await saveShift(page, publishedDay(date, shift));
  await setFirmName(page, firm);
  await recordTitlesAtPrint(page);
  const today = printDateText(new Date());

  for (const view of views) {
    await view.open(page);
    await page.emulateMedia({ media: 'print' });
    const printed = await printedPdf(page);
    // The title is the file's name while the print runs, and the program's own again after it.
    expect((await titlesAtPrint(page)).at(-1), view.name).toBe(view.fileName);
    await expect(page).toHaveTitle(programTitle);
    expect(printed.bytes, `${view.name}: PDF bytes`).toBeLessThan(500_000);
    expect(printed.pages, `${view.name}: pages`).toBeGreaterThanOrEqual(view.pages[0] ?? 1);
    expect(printed.pages, `${view.name}: pages`).toBeLessThanOrEqual(view.pages[1] ?? 1);

    const header = page.locator('.page:not([hidden]) > .print-header');
    await expect(header.locator('.print-header-firm'), view.name).toHaveText(firm);
    await expect(header.locator('.print-header-name'), view.name).toHaveText(view.title);
    await expect(header.locator('.print-header-period'), view.name).toHaveText(view.period);
    await expect(header.locator('.print-header-date'), view.name).toHaveText(
      `Yazdırma tarihi ${today}`,
    );
    await expect(header).toHaveAccessibleName(
      `${firm} · ${view.title} · ${view.period} · Yazdırma tarihi ${today}`,
    );
    // Nothing to press on paper; the worst shift stays as the text it names.
    const pressable = await page.evaluate(() =>
      [...document.querySelectorAll('button, input:not([type="hidden"]), select, a[href]')]
        .filter((element) => element.checkVisibility())
        .map((element) => element.id || element.textContent.trim()),
    );
    expect(pressable, view.name).toEqual(
      view.title === 'Aylık Rapor' ? ['monthlyWorstShiftBtn'] : [],
    );
    await expect(page.locator('.page:not([hidden])').getByText('kaydı aç'), view.name).toBeHidden();
    await page.emulateMedia({ media: null });
  }

  // The monthly report's own button: the same name at beforeprint, the title back after.
  await showMonth(page, '2026-11');
  await expect(page.locator('#monthlyWorstShiftBtn')).toContainText('— kaydı aç');
  const printsBefore = (await titlesAtPrint(page)).length;
  await page.locator('#monthlyResultPrintBtn').click();
  await expect
    .poll(async () => (await titlesAtPrint(page)).slice(printsBefore))
    .toEqual(['Aylık Rapor Kasım 2026']);
  await expect(page).toHaveTitle(programTitle);
});
