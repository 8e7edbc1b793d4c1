import type { Page } from '@playwright/test';
import { monthNames } from '../../logic/formats';
import { typedFullDay } from '../publishedFigures';
import { expect, typeInto } from './serve.fixture';

/** A shift as the daily entry takes it: dd.mm.yyyy date, shift, the two weights, products. */
export interface TypedShift {
  readonly date: string;
  readonly shift: string;
  readonly whole: string;
  readonly backless: string;
  readonly amounts: Readonly<Record<string, string>>;
}

/** The published typed day (700 kg and 300 kg, six products weighed) on `date`, dd.mm.yyyy. */
export function publishedDay(date: string, shift: string): TypedShift {
  return { date, shift, whole: '700', backless: '300', amounts: Object.fromEntries(typedFullDay) };
}

/**
 * Types a shift into the daily entry and saves it; waits until the page says it is kept (`kept`,
 * followed by the shift's date and name). `beforeSave` sees the typed day before the save clears it.
 */
export async function saveShift(
  page: Page,
  shift: TypedShift,
  beforeSave: () => Promise<void> = () => Promise.resolve(),
  kept = 'Kayıt saklandı:',
): Promise<void> {
  await page.click('#trackingEntryTab');
  await typeInto(page, '#dailyDateText', shift.date);
  await page.locator('#dailyDateText').press('Tab');
  await page.locator('#dailyShift').selectOption(shift.shift);
  await typeInto(page, '#dailyWholeKg', shift.whole);
  await typeInto(page, '#dailyBacklessKg', shift.backless);
  for (const [label, amount] of Object.entries(shift.amounts)) {
    await typeInto(page, `#dailyProductList input[data-product="${label}"]`, amount);
  }
  await beforeSave();
  await page.click('#saveDailyRecordBtn');
  const [day, month, year] = shift.date.split('.').map(Number);
  const longDate = `${day} ${monthNames[(month ?? 1) - 1] ?? ''} ${year}`;
  await expect(page.locator('#dailySavedText')).toContainText(
    `${kept} ${longDate} · ${shift.shift}`,
  );
}

/** Shows the monthly report of a yyyy-mm month through its month picker. */
export async function showMonth(page: Page, value: string): Promise<void> {
  await page.click('#trackingMonthlyTab');
  await page.click('#monthlyReportTab');
  await page.click('#monthlyResultMonthButton');
  const year = Number(value.slice(0, 4));
  while (Number(await page.locator('#monthlyMonthPickerYear').textContent()) < year) {
    await page.click('#monthlyMonthPickerNext');
  }
  await page.click(`#monthlyMonthPickerMonths [data-month="${value}"]`);
}
