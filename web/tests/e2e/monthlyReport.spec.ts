import type { Page } from '@playwright/test';
import { expect, test } from './serve.fixture';

async function openMonthlyReport(page: Page): Promise<void> {
  await page.goto('/');
  await expect(page.locator('html')).toHaveAttribute('data-startup-done', 'true');
  await page.click('#trackingMonthlyTab');
  await expect(page.locator('#monthlyReportView')).toBeVisible();
}

async function expectFigures(page: Page, figures: Record<string, string>): Promise<void> {
  for (const [id, text] of Object.entries(figures)) {
    await expect(page.locator(`#${id}`), id).toHaveText(text);
  }
}

const rows = (page: Page) => page.locator('#monthlyResultsBody tr');
const monthField = (page: Page) => page.locator('#monthlyResultMonth');
const monthButton = (page: Page) => page.locator('#monthlyResultMonthButton');
const picker = (page: Page) => page.locator('#monthlyMonthPicker');
const pickerMonths = (page: Page) => page.locator('#monthlyMonthPickerMonths button');

async function openPicker(page: Page): Promise<void> {
  await monthButton(page).click();
  await expect(picker(page)).toBeVisible();
}

/** Chooses a month the way a user does: open the picker, click the month. */
async function chooseMonth(page: Page, name: string): Promise<void> {
  await openPicker(page);
  await picker(page).getByRole('button', { name, exact: true }).click();
  await expect(picker(page)).toBeHidden();
}

/** Puts a value into the month field as a script would, and reports the change. */
async function setMonthValue(page: Page, value: string): Promise<void> {
  await monthField(page).evaluate((field, text) => {
    (field as HTMLInputElement).value = text;
    field.dispatchEvent(new Event('change', { bubbles: true }));
  }, value);
}

test('October 2025 opens with the published figures', async ({ page }) => {
  await openMonthlyReport(page);
  await expect(monthField(page)).toHaveValue('2025-10');
  await expect(monthButton(page)).toHaveText('Ekim 2025');
  await expect(monthButton(page)).toHaveAccessibleName('Rapor Ayı Ekim 2025');
  await expectFigures(page, {
    monthlyResultTitle: 'Ekim 2025',
    monthlyCalendarDays: '31',
    monthlyWorkedDays: '23',
    monthlyRemainingDays: '0',
    monthlyProcessedKg: '22,1 ton',
    monthlyProductionScore: '94 / 100',
    monthlyGoodDays: '23',
    monthlyAttentionDays: '0',
    trackedOperationShifts: '23',
    trackedOperationWholeKg: '15.247 kg',
    trackedOperationBacklessKg: '6.853 kg',
    trackedOperationTotalKg: '22.100 kg',
    trackedOperationPurchase: '3.597.880,00 TL',
    trackedOperationRevenue: '4.862.000,00 TL',
    trackedOperationGross: '1.264.120,00 TL',
    trackedOperationMarkup: '35,1%',
    trackedOperationFixed: '672.120,00 TL',
    trackedOperationLabor: '8,00 TL',
    trackedOperationOverhead: '30,41 TL',
    trackedOperationProfit: '592.000,00 TL',
    trackedOperationMargin: '12,2%',
  });
  await expect(rows(page)).toHaveCount(23);
  await expect(rows(page).first().locator('td')).toHaveText([
    '1 Ekim 2025',
    'Akşam',
    'Örnek Bayi',
    'Örnek Ekip',
    '919 kg',
    'İyi · 96',
    '+2.895,00 TL',
  ]);
  await expect(page.locator('#trackedOperationYieldGap')).toHaveText('+68.600,00 TL');
  await expect(page.locator('#monthlyResultEmpty')).toBeHidden();
  await expect(page.locator('#monthlyResultTableWrap')).toBeVisible();
  // Customer and crew stay in the markup but not on screen.
  await expect(rows(page).first().locator('td').nth(2)).toBeHidden();
});

test('choosing January redraws the month', async ({ page }) => {
  await openMonthlyReport(page);
  await chooseMonth(page, 'Ocak 2025');
  await expect(monthField(page)).toHaveValue('2025-01');
  await expect(monthButton(page)).toHaveText('Ocak 2025');
  await expect(monthButton(page)).toBeFocused();
  await expectFigures(page, {
    monthlyResultTitle: 'Ocak 2025',
    monthlyWorkedDays: '23',
    monthlyGoodDays: '0',
    trackedOperationMargin: '10,0%',
  });
  await expect(rows(page).first().locator('td')).toHaveText([
    '1 Ocak 2025',
    'Akşam',
    'Örnek Bayi',
    'Örnek Ekip',
    '732 kg',
    'Normal · 81',
    '+2.230,00 TL',
  ]);
});

test('a month outside 2025 snaps back to the month shown', async ({ page }) => {
  await openMonthlyReport(page);
  await chooseMonth(page, 'Mart 2025');
  await expect(page.locator('#monthlyResultTitle')).toHaveText('Mart 2025');
  for (const refused of ['2024-10', '2026-01', '']) {
    await setMonthValue(page, refused);
    await expect(monthField(page), refused).toHaveValue('2025-03');
    await expect(page.locator('#monthlyResultTitle'), refused).toHaveText('Mart 2025');
    await expect(monthButton(page), refused).toHaveText('Mart 2025');
  }
});

test('a shift row opens its day on the records page, by mouse and by keyboard', async ({
  page,
}) => {
  await openMonthlyReport(page);
  await page.locator('#monthlyResultsBody tr[data-date="2025-10-02"]').click();
  await expect(page.locator('#trackingResultsContent')).toBeVisible();
  await expect(page.locator('#trackingMonthlyContent')).toBeHidden();
  await expect(page.locator('#trackingResultsTab')).toHaveAttribute('aria-selected', 'true');
  await expect(page.locator('#dailyResultTitle')).toHaveText('2 Ekim 2025 · Gündüz');

  await openMonthlyReport(page);
  await page.locator('#monthlyResultsBody tr[data-date="2025-10-03"]').focus();
  await page.keyboard.press('Enter');
  await expect(page.locator('#trackingResultsContent')).toBeVisible();
  await expect(page.locator('#dailyResultTitle')).toHaveText('3 Ekim 2025 · Gündüz');
});

test('the month picker shows the year in Turkish with the shown month chosen', async ({ page }) => {
  await openMonthlyReport(page);
  await openPicker(page);
  await expect(picker(page)).toHaveAccessibleName('Rapor ayını seç');
  await expect(monthButton(page)).toHaveAttribute('aria-expanded', 'true');
  await expect(page.locator('#monthlyMonthPickerYear')).toHaveText('2025');
  await expect(pickerMonths(page)).toHaveText([
    ...['Oca', 'Şub', 'Mar', 'Nis', 'May', 'Haz'],
    ...['Tem', 'Ağu', 'Eyl', 'Eki', 'Kas', 'Ara'],
  ]);
  const october = picker(page).locator('[data-month="2025-10"]');
  await expect(october).toHaveAccessibleName('Ekim 2025');
  await expect(october).toHaveAttribute('aria-pressed', 'true');
  await expect(october).toBeFocused();
  await expect(picker(page).locator('[aria-pressed="true"]')).toHaveCount(1);
  await expect(pickerMonths(page).and(page.locator(':enabled'))).toHaveCount(12);
  // The range is the sample year, so the year arrows stop at once.
  await expect(page.locator('#monthlyMonthPickerPrev')).toBeDisabled();
  await expect(page.locator('#monthlyMonthPickerNext')).toBeDisabled();
  await expect(page.locator('#monthlyMonthPickerPrev')).toHaveAccessibleName('Önceki yıl');
  await expect(page.locator('#monthlyMonthPickerNext')).toHaveAccessibleName('Sonraki yıl');

  // The keyboard reaches the months too.
  await page.keyboard.press('Tab');
  await expect(picker(page).locator('[data-month="2025-11"]')).toBeFocused();
  await page.keyboard.press('Enter');
  await expect(picker(page)).toBeHidden();
  await expect(monthButton(page)).toHaveText('Kasım 2025');
  await expect(page.locator('#monthlyResultTitle')).toHaveText('Kasım 2025');
});

test('months outside the field range are disabled, and other years still snap back', async ({
  page,
}) => {
  await openMonthlyReport(page);
  // The range is read from the field, so widening it opens 2024 to the picker, not to the report.
  await monthField(page).evaluate((field) => {
    field.setAttribute('min', '2024-06');
    field.setAttribute('max', '2025-11');
  });
  await openPicker(page);
  await expect(picker(page).locator('[data-month="2025-12"]')).toBeDisabled();
  await expect(picker(page).locator('[data-month="2025-11"]')).toBeEnabled();
  await expect(page.locator('#monthlyMonthPickerNext')).toBeDisabled();

  await page.click('#monthlyMonthPickerPrev');
  await expect(page.locator('#monthlyMonthPickerYear')).toHaveText('2024');
  await expect(page.locator('#monthlyMonthPickerPrev')).toBeDisabled();
  await expect(page.locator('#monthlyMonthPickerNext')).toBeEnabled();
  const may = picker(page).locator('[data-month="2024-05"]');
  await expect(may).toBeDisabled();
  await may.click({ force: true });
  await expect(picker(page)).toBeVisible();
  await expect(monthField(page)).toHaveValue('2025-10');

  await picker(page).getByRole('button', { name: 'Ekim 2024', exact: true }).click();
  await expect(picker(page)).toBeHidden();
  await expect(monthField(page)).toHaveValue('2025-10');
  await expect(monthButton(page)).toHaveText('Ekim 2025');
  await expect(page.locator('#monthlyResultTitle')).toHaveText('Ekim 2025');
});

test('Escape and a click outside close the month picker and keep the month', async ({ page }) => {
  await openMonthlyReport(page);
  await openPicker(page);
  await page.keyboard.press('Escape');
  await expect(picker(page)).toBeHidden();
  await expect(monthButton(page)).toHaveAttribute('aria-expanded', 'false');
  await expect(monthButton(page)).toBeFocused();

  await openPicker(page);
  await page.locator('#monthlyResultTitle').click();
  await expect(picker(page)).toBeHidden();
  await expect(monthButton(page)).toBeFocused();

  await openPicker(page);
  await monthButton(page).click();
  await expect(picker(page)).toBeHidden();
  await expect(monthField(page)).toHaveValue('2025-10');
  await expect(page.locator('#monthlyResultTitle')).toHaveText('Ekim 2025');
});

test('two clicks lead from the reports to the shift worth least and its worst product', async ({
  page,
}) => {
  await openMonthlyReport(page);
  const worst = page.locator('#monthlyWorstShiftBtn');
  // No sample shift of October lost money: the one that gained least is offered.
  await expect(worst).toHaveText(
    'Kaybettiren vardiya yok; en düşük: 1 Ekim 2025 · Akşam (+2.895,00 TL) — kaydı aç',
  );
  await worst.click();
  await expect(page.locator('#trackingResultsContent')).toBeVisible();
  await expect(page.locator('#dailyResultTitle')).toHaveText('1 Ekim 2025 · Akşam');
  const worstProduct = page.locator('#resultOutputsBody tr.gap-worst');
  await expect(worstProduct).toHaveAttribute('data-product', 'Uçlu Kanat');
  await expect(worstProduct.locator('.gap-value')).toHaveText('-320,00 TL');
});
