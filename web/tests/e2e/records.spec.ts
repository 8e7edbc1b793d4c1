import type { Page } from '@playwright/test';
import { publishedRecordGapValues, publishedRecordRows } from '../publishedFigures';
import { monthNames } from '../../logic/formats';
import { expect, test } from './serve.fixture';

async function openRecords(page: Page): Promise<void> {
  await page.goto('/');
  await expect(page.locator('html')).toHaveAttribute('data-startup-done', 'true');
  await page.click('#trackingResultsTab');
  await expect(page.locator('#trackingResultsContent')).toBeVisible();
}

const calendar = (page: Page) => page.locator('#recordCalendar');
const days = (page: Page) => page.locator('#recordCalendarDays');

async function openCalendar(page: Page): Promise<void> {
  await page.click('#dailyResultDateButton');
  await expect(calendar(page)).toBeVisible();
}

test('start-up shows the published 1 October 2025 record', async ({ page }) => {
  await openRecords(page);
  for (const [id, text] of [
    ['dailyResultDateText', '1 Ekim 2025'],
    ['dailyResultTitle', '1 Ekim 2025 · Akşam'],
    ['dailyResultHeading', '1 Ekim 2025'],
    ['dailyResultMeta', 'Akşam vardiyası · Örnek Bayi · Örnek Ekip'],
    ['resultWholeInput', '634 kg'],
    ['resultBacklessInput', '285 kg'],
    ['resultTotalInput', '919 kg'],
    ['resultOverall', 'İyi işçilik'],
    ['resultScore', '96 / 100'],
    ['resultShift', 'Akşam'],
    ['resultAssessment', 'Örnek kayıt; üretim puanı ve çıkışlar temsili olarak hazırlanmıştır.'],
    ['resultNotes', 'Günlük not: Temsili üretim günü.'],
  ] as const) {
    await expect(page.locator(`#${id}`), id).toHaveText(text);
  }
  await expect(page.locator('#dailyResultDate')).toHaveValue('2025-10-01');
  await expect(page.locator('#dailyResultShift')).toHaveValue('Akşam');
  await expect(page.locator('#dailyResultShift')).toBeDisabled();
  await expect(page.locator('#dailyResultEmpty')).toBeHidden();
  await expect(calendar(page)).toBeHidden();
  for (const id of ['correctPurchasePriceBtn', 'deleteDailyRecordBtn']) {
    await expect(page.locator(`#${id}`)).toBeDisabled();
  }

  const rows = page.locator('#resultOutputsBody tr');
  await expect(rows).toHaveCount(6);
  const published = publishedRecordRows;
  for (const [index, cells] of published.entries()) {
    await expect(rows.nth(index).locator('td:not(.gap-value)')).toHaveText(cells);
  }
  // Each difference at the initial sale prices; the wing cost the most.
  await expect(rows.locator('td.gap-value')).toHaveText(publishedRecordGapValues);
  await expect(page.locator('#resultYieldGapValue')).toHaveText('+2.895,00 TL');
  await expect(page.locator('#resultOutputsBody tr.gap-worst')).toHaveAttribute(
    'data-product',
    'Uçlu Kanat',
  );
});

test('a Saturday leads to the empty state and stays selected in the calendar', async ({ page }) => {
  await openRecords(page);
  await openCalendar(page);
  await page.getByRole('button', { name: '4 Ekim 2025, kayıt yok', exact: true }).click();

  await expect(calendar(page)).toBeHidden();
  await expect(page.locator('#dailyResultEmpty')).toBeVisible();
  await expect(page.locator('#dailyResultEmpty')).toHaveText(
    'Bu tarih için kaydedilmiş bir çalışma bulunmuyor.',
  );
  await expect(page.locator('#dailyResultReport')).toBeHidden();
  await expect(page.locator('#dailyResultTitle')).toHaveText('Bu gün için örnek kayıt bulunmuyor.');
  await expect(page.locator('#dailyResultDateText')).toHaveText('04.10.2025');
  await expect(page.locator('#dailyResultDate')).toHaveValue('2025-10-04');

  await openCalendar(page);
  const saturday = days(page).locator('[data-date="2025-10-04"]');
  await expect(saturday).toHaveAttribute('aria-pressed', 'true');
  await expect(saturday).not.toHaveClass(/recorded/);
  await expect(days(page).locator('[aria-pressed="true"]')).toHaveCount(1);

  // A recorded day brings the report back.
  await page.getByRole('button', { name: '15 Ekim 2025, kayıt var', exact: true }).click();
  await expect(page.locator('#dailyResultReport')).toBeVisible();
  await expect(page.locator('#dailyResultEmpty')).toBeHidden();
  await expect(page.locator('#dailyResultDateText')).toHaveText('15 Ekim 2025');
});

test('the calendar moves across years and "Bugün" goes to this month', async ({ page }) => {
  await openRecords(page);
  await openCalendar(page);
  const month = page.locator('#recordCalendarMonth');
  const blanks = days(page).locator('.calendar-blank');
  const recorded = days(page).locator('.calendar-day.recorded');
  await expect(month).toHaveText('Ekim 2025');
  await expect(blanks).toHaveCount(2);
  await expect(recorded).toHaveCount(23);

  for (const [button, steps, title, blankCount, recordedCount] of [
    ['#recordCalendarPrev', 1, 'Eylül 2025', 0, 22],
    ['#recordCalendarPrev', 3, 'Haziran 2025', 6, 21],
    ['#recordCalendarPrev', 5, 'Ocak 2025', 2, 23],
    ['#recordCalendarPrev', 1, 'Aralık 2024', 6, 0],
    ['#recordCalendarNext', 25, 'Ocak 2027', 4, 0],
  ] as const) {
    for (let step = 0; step < steps; step++) await page.click(button);
    await expect(month).toHaveText(title);
    await expect(blanks, title).toHaveCount(blankCount);
    await expect(recorded, title).toHaveCount(recordedCount);
  }
  await expect(
    days(page).getByRole('button', { name: '1 Ocak 2027, kayıt yok', exact: true }),
  ).toBeVisible();

  await page.click('#recordCalendarNext');
  await page.click('#recordCalendarToday');
  await expect(calendar(page)).toBeVisible();
  const now = new Date();
  await expect(month).toHaveText(`${monthNames[now.getMonth()] ?? ''} ${now.getFullYear()}`);
  // "Bugün" selects nothing: the record on the page stays.
  await expect(page.locator('#dailyResultTitle')).toHaveText('1 Ekim 2025 · Akşam');
});

test('Escape, an outside click and the trigger hide the calendar', async ({ page }) => {
  await openRecords(page);
  const trigger = page.locator('#dailyResultDateButton');

  await openCalendar(page);
  await expect(trigger).toHaveAttribute('aria-expanded', 'true');
  await page.keyboard.press('Escape');
  await expect(calendar(page)).toBeHidden();
  await expect(trigger).toHaveAttribute('aria-expanded', 'false');

  await openCalendar(page);
  await page.click('#recordCalendarNext');
  await expect(calendar(page)).toBeVisible();
  await page.locator('#trackingResultsContent .page-title').click();
  await expect(calendar(page)).toBeHidden();

  await openCalendar(page);
  await trigger.click();
  await expect(calendar(page)).toBeHidden();
  // The calendar month outlives hiding, and the record stays as it was.
  await openCalendar(page);
  await expect(page.locator('#recordCalendarMonth')).toHaveText('Kasım 2025');
  await expect(page.locator('#dailyResultTitle')).toHaveText('1 Ekim 2025 · Akşam');
});
