import type { Page } from '@playwright/test';
import { typedFullDay } from '../publishedFigures';
import { expect, openApp, test } from './serve.fixture';
import { publishedDay, saveShift, showMonth } from './shifts';

// Whole days are typed key by key; a slow machine needs more than the default half minute.
test.describe.configure({ timeout: 120_000 });

// What the initial recipe expects of 700 kg whole chicken and 300 kg backless breast, nearly met.
const nearlyExpected = Object.fromEntries(typedFullDay);
// Meat short and bone over: poor workmanship, and the bone shows as a gain in lira.
const boneOver = {
  ...nearlyExpected,
  'Kalçalı But': '268',
  'Kemiksiz Derisiz Göğüs': '232',
  Kemik: '95',
};

/** "Genel Durum" of the shift in row `row` of the month shown, opened from the monthly report. */
async function overallOn(page: Page, row: number): Promise<string> {
  // The reports' menu group stays open once opened; a second click would close it.
  if (!(await page.locator('#monthlyReportTab').isVisible()))
    await page.click('#trackingMonthlyTab');
  await page.click('#monthlyReportTab');
  await page.locator('#monthlyResultsBody tr').nth(row).click();
  await expect(page.locator('#trackingResultsContent')).toBeVisible();
  return (await page.locator('#resultOverall').textContent()) ?? '';
}

test('a saved shift reads the same word on the daily entry, the records page and the month', async ({
  page,
}) => {
  await openApp(page);
  await saveShift(page, publishedDay('11.11.2026', 'Gündüz'));
  let dailyWord = '';
  await saveShift(
    page,
    { date: '12.11.2026', shift: 'Akşam', whole: '700', backless: '300', amounts: boneOver },
    async () => {
      dailyWord = (await page.locator('#dailyOverall').textContent()) ?? '';
    },
  );

  await showMonth(page, '2026-11');
  const rows = page.locator('#monthlyResultsBody tr');
  expect(dailyWord).toBe('Kötü');
  await expect(rows.locator('.shift-status')).toHaveText(['İyi · 80', 'Kötü · 52']);
  // The counts name and mark exactly the rows they count.
  await expect(page.locator('#monthlyGoodDays')).toHaveText('1');
  await expect(page.locator('#monthlyAttentionDays')).toHaveText('1');
  await expect(page.locator('#monthlyAttentionShifts')).toHaveText('12 Kasım · Akşam');
  await expect(rows.nth(1)).toHaveClass(/needs-attention/);
  await expect(rows.nth(0)).not.toHaveClass(/needs-attention/);

  expect(await overallOn(page, 0)).toBe('İyi');
  expect(await overallOn(page, 1)).toBe('Kötü');
  // Bone over what was expected: a gain in lira, and the record says why it is still poor work.
  const bone = page.locator('#resultOutputsBody tr[data-product="Kemik"]');
  await expect(bone.locator('.record-verdict')).toHaveText(/Kötü işçilik|Zayıf işçilik/);
  await expect(bone.locator('.gap-value')).toHaveText(/^\+/);
  await expect(page.locator('#resultYieldGapNote')).toContainText(
    'Kemik için az olan iyidir: beklenenden fazlası satış fiyatıyla artı değer görünse de daha değerli ürünlerden eksilen kilodur, bu yüzden işçilik iyi sayılmaz.',
  );
});
