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

test('October 2025 opens with the published figures', async ({ page }) => {
  await openMonthlyReport(page);
  await expect(page.locator('#monthlyResultMonth')).toHaveValue('2025-10');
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
  ]);
  await expect(page.locator('#monthlyResultEmpty')).toBeHidden();
  await expect(page.locator('#monthlyResultTableWrap')).toBeVisible();
  // Customer and crew stay in the markup but not on screen.
  await expect(rows(page).first().locator('td').nth(2)).toBeHidden();
});

test('choosing January redraws the month', async ({ page }) => {
  await openMonthlyReport(page);
  await page.fill('#monthlyResultMonth', '2025-01');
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
  ]);
});

test('a month outside 2025 snaps back to the month shown', async ({ page }) => {
  await openMonthlyReport(page);
  await page.fill('#monthlyResultMonth', '2025-03');
  await expect(page.locator('#monthlyResultTitle')).toHaveText('Mart 2025');
  for (const refused of ['2024-10', '2026-01', '']) {
    await page.fill('#monthlyResultMonth', refused);
    await expect(page.locator('#monthlyResultMonth'), refused).toHaveValue('2025-03');
    await expect(page.locator('#monthlyResultTitle'), refused).toHaveText('Mart 2025');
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
