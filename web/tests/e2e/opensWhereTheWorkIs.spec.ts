import { expect, openApp, test } from './serve.fixture';
import { publishedDay, saveShift } from './shifts';

// Whole days are typed key by key; a slow machine needs more than the default half minute.
test.describe.configure({ timeout: 120_000 });

test('with saved shifts the records and the reports open on the latest one, and its loss is two clicks away', async ({
  page,
}) => {
  await openApp(page);
  // Nothing saved: the sample year's start.
  await page.click('#trackingResultsTab');
  await expect(page.locator('#dailyResultTitle')).toHaveText('1 Ekim 2025 · Akşam');
  await expect(page.locator('#recordsSampleBanner')).toBeVisible();

  for (const [date, shift] of [
    ['20.11.2026', 'Gece'],
    ['03.12.2026', 'Gündüz'],
    ['03.12.2026', 'Akşam'],
    ['11.11.2026', 'Gündüz'],
  ] as const) {
    await saveShift(page, publishedDay(date, shift));
  }

  // As the program starts again: the latest work date, that day's last shift, and its month.
  await openApp(page);
  await page.click('#trackingResultsTab');
  await expect(page.locator('#dailyResultTitle')).toHaveText('3 Aralık 2026 · Akşam');
  await expect(page.locator('#recordsSampleBanner')).toBeHidden();
  await page.click('#dailyResultDateButton');
  await expect(page.locator('#recordCalendarMonth')).toHaveText('Aralık 2026');
  await expect(page.locator('#recordCalendarLegend')).toHaveText('Kayıtlı gün');
  await page.keyboard.press('Escape');

  await openApp(page);
  await page.click('#trackingMonthlyTab');
  await expect(page.locator('#monthlyResultTitle')).toHaveText('Aralık 2026');
  await page.click('#monthlyWorstShiftBtn');
  await expect(page.locator('#trackingResultsContent')).toBeVisible();
  await expect(page.locator('#dailyResultTitle')).toHaveText(/^3 Aralık 2026 · (Gündüz|Akşam)$/);
});

test('a day typed on the records page opens, and one its month lacks is named', async ({
  page,
}) => {
  await openApp(page);
  await saveShift(page, publishedDay('11.11.2026', 'Gündüz'));
  await page.click('#trackingResultsTab');
  const typed = page.locator('#recordDateTyped');
  const hint = page.locator('#recordDateTypedHint');
  const title = page.locator('#dailyResultTitle');
  const before = (await title.textContent()) ?? '';

  await typed.fill('31.11.2026');
  await typed.press('Enter');
  await expect(hint).toHaveText('Kasım 2026 30 gün çeker; 31.11.2026 diye bir gün yok.');
  // A refused date leaves the shift on screen.
  await expect(title).toHaveText(before);

  await typed.fill('01.10.2025');
  await typed.press('Enter');
  await expect(page.locator('#dailyResultTitle')).toHaveText('1 Ekim 2025 · Akşam');
  await expect(hint).toHaveText('Enter ile o günü açar.');
  // A sample record on screen says so, and its calendar does not call sample days saved days.
  await expect(page.locator('#recordsSampleBanner')).toBeVisible();
  await page.click('#dailyResultDateButton');
  await page.click('#recordCalendarPrev');
  await page.click('#recordCalendarNext');
  await expect(page.locator('#recordCalendarLegend')).toHaveText('Örnek kayıt');
  await page.keyboard.press('Escape');

  await typed.fill('11.11.2026');
  await typed.press('Enter');
  await expect(page.locator('#dailyResultTitle')).toHaveText('11 Kasım 2026 · Gündüz');
  await expect(page.locator('#recordsSampleBanner')).toBeHidden();
});
