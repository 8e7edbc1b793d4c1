import type { Page } from '@playwright/test';
import { expect, test } from './serve.fixture';

async function openYearly(page: Page): Promise<void> {
  await page.goto('/');
  await expect(page.locator('html')).toHaveAttribute('data-startup-done', 'true');
  await page.click('#trackingMonthlyTab');
  await page.click('#yearlyReportTab');
  await expect(page.locator('#yearlyReportView')).toBeVisible();
}

const measureButton = (page: Page, measure: string) =>
  page.locator(`#yearlyMeasureSwitch [data-yearly-measure="${measure}"]`);
const monthRow = (page: Page, month: number) =>
  page.locator(`#yearlyResultsBody tr[data-month="${month}"]`);
const cells = (page: Page, selector: string) => page.locator(`${selector} > *`);

test('the yearly view opens on the published start-up figures', async ({ page }) => {
  await openYearly(page);
  await expect(page.locator('#yearlyResultYear')).toHaveValue('2025');
  for (const [id, text] of [
    ['yearlyResultTitle', '2025 Yıllık Rapor'],
    ['yearlyProcessedKg', '239,5 ton'],
    ['yearlyScore', '89,8 / 100'],
    ['yearlyWorkedDays', '261'],
    ['yearlyShifts', '261'],
    ['yearlyPurchase', '38.990.600,00 TL'],
    ['yearlyRevenue', '52.690.000,00 TL'],
    ['yearlyGross', '13.699.400,00 TL'],
    ['yearlyMarkup', '35,1%'],
    ['yearlyFixed', '7.726.400,00 TL'],
    ['yearlyLabor', '8,00 TL'],
    ['yearlyOverhead', '24,26 TL'],
    ['yearlyProfit', '5.973.000,00 TL'],
    ['yearlyMargin', '11,3%'],
    ['yearlyChartTitle', 'Aylara Göre Üretim Hacmi'],
    ['yearlyChartLegend', 'Hacim (ton)'],
    ['yearlyTableTitle', '12 Aylık Hacim Karşılaştırması'],
  ] as const) {
    await expect(page.locator(`#${id}`), id).toHaveText(text);
  }
  // The full amount is the card's hover text.
  await expect(page.locator('#yearlyGrossCard')).toHaveAttribute('title', /13\.699\.400,00 TL/);
  await expect(measureButton(page, 'volume')).toHaveAttribute('aria-pressed', 'true');
  await expect(cells(page, '#yearlyResultsHead tr')).toHaveText([
    'Ay',
    'Vardiya',
    'Çalışılan Gün',
    'İri Piliç',
    'Sırtsız Göğüs',
    'Toplam Giriş',
  ]);
  await expect(cells(page, '#yearlyResultsBody tr[data-month="0"]')).toHaveText([
    'Ocak',
    '23',
    '23',
    '12.281 kg',
    '5.519 kg',
    '17,8 ton',
  ]);
  await expect(cells(page, '#yearlyResultsFoot tr')).toHaveText([
    'Yıl toplamı',
    '261',
    '261',
    '165.252 kg',
    '74.248 kg',
    '239,5 ton',
  ]);
  await expect(page.locator('#yearlyResultEmpty')).toBeHidden();
  await expect(page.locator('#yearlyFinancialNote')).toHaveText(
    'Not: Finansal sonuçlar kayıt anında saklanan fiyat, reçete ve gider paylarına dayanır; gerçekleşmiş satış kârı değildir.',
  );

  const columns = page.locator('#yearlyProductionChart .yearly-chart-column');
  await expect(columns).toHaveCount(12);
  await expect(columns.nth(9)).toHaveAttribute('title', 'Ekim: 22,1 ton');
  await expect(page.locator('#yearlyProductionChart .yearly-chart-month')).toHaveText([
    'Oca',
    'Şub',
    'Mar',
    'Nis',
    'May',
    'Haz',
    'Tem',
    'Ağu',
    'Eyl',
    'Eki',
    'Kas',
    'Ara',
  ]);
  // The value labels show on this 1280 px window, beside full-height October.
  await expect(columns.nth(9).locator('.yearly-chart-value')).toBeVisible();
  await expect(columns.nth(9).locator('.yearly-chart-bar')).toHaveAttribute(
    'style',
    /height: 100%/,
  );
});

test('the measure buttons switch chart and table', async ({ page }) => {
  await openYearly(page);
  for (const { measure, title, legend, tableTitle, head, october, totals, label } of [
    {
      measure: 'efficiency',
      title: 'Aylara Göre Verimlilik',
      legend: 'Üretim puanı',
      tableTitle: '12 Aylık Verimlilik Karşılaştırması',
      head: ['Ay', 'Vardiya', 'Çalışılan Gün', 'Toplam Giriş', 'Üretim Puanı'],
      october: ['Ekim', '23', '23', '22,1 ton', '94 / 100'],
      totals: ['Yıl toplamı', '261', '261', '239,5 ton', '89,8 / 100'],
      label: '94 puan',
    },
    {
      measure: 'profit',
      title: 'Aylara Göre Tahmini Net Kâr',
      legend: 'Net kâr (TL)',
      tableTitle: '12 Aylık Net Kâr Karşılaştırması',
      head: [
        'Ay',
        'Toplam Giriş',
        'Tahmini Alış',
        'Tahmini Satış',
        'İşletme Gideri',
        'Net Kâr',
        'Net Marj',
      ],
      october: [
        'Ekim',
        '22,1 ton',
        '3.597.880,00 TL',
        '4.862.000,00 TL',
        '672.120,00 TL',
        '592.000,00 TL',
        '12,2%',
      ],
      totals: [
        'Yıl toplamı',
        '239,5 ton',
        '38.990.600,00 TL',
        '52.690.000,00 TL',
        '7.726.400,00 TL',
        '5.973.000,00 TL',
        '11,3%',
      ],
      label: '592 bin',
    },
  ]) {
    await measureButton(page, measure).click();
    await expect(measureButton(page, measure)).toHaveAttribute('aria-pressed', 'true');
    await expect(measureButton(page, 'volume')).toHaveAttribute('aria-pressed', 'false');
    await expect(page.locator('#yearlyChartTitle')).toHaveText(title);
    await expect(page.locator('#yearlyChartLegend')).toHaveText(legend);
    await expect(page.locator('#yearlyTableTitle')).toHaveText(tableTitle);
    await expect(cells(page, '#yearlyResultsHead tr')).toHaveText(head);
    await expect(cells(page, '#yearlyResultsBody tr[data-month="9"]')).toHaveText(october);
    await expect(cells(page, '#yearlyResultsFoot tr')).toHaveText(totals);
    await expect(page.locator('#yearlyProductionChart .yearly-chart-value').nth(9)).toHaveText(
      label,
    );
  }
});

test('a month row opens that month and the measure stays', async ({ page }) => {
  await openYearly(page);
  // The row's highlight under the mouse takes in its month cell too.
  await monthRow(page, 2).hover();
  const tints = await monthRow(page, 2)
    .locator('th, td')
    .evaluateAll((cells) => cells.map((cell) => getComputedStyle(cell).backgroundColor));
  expect(new Set(tints)).toEqual(new Set(['rgb(244, 248, 251)']));
  await measureButton(page, 'profit').click();
  await monthRow(page, 2).click();
  await expect(page.locator('#monthlyReportView')).toBeVisible();
  await expect(page.locator('#yearlyReportView')).toBeHidden();
  await expect(page.locator('#monthlyReportTab')).toHaveAttribute('aria-selected', 'true');
  await expect(page.locator('#monthlyResultTitle')).toHaveText('Mart 2025');

  await page.click('#yearlyReportTab');
  await expect(measureButton(page, 'profit')).toHaveAttribute('aria-pressed', 'true');
  await expect(page.locator('#yearlyTableTitle')).toHaveText('12 Aylık Net Kâr Karşılaştırması');

  // The keyboard opens a row too.
  await monthRow(page, 10).focus();
  await page.keyboard.press('Enter');
  await expect(page.locator('#monthlyResultTitle')).toHaveText('Kasım 2025');
});

test('another report year snaps back to 2025', async ({ page }) => {
  await openYearly(page);
  const year = page.locator('#yearlyResultYear');
  for (const typed of ['2024', '2100', '']) {
    await year.fill(typed);
    await year.press('Enter');
    await year.blur();
    await expect(year).toHaveValue('2025');
    await expect(page.locator('#yearlyResultTitle')).toHaveText('2025 Yıllık Rapor');
  }
});

test('value labels leave narrow windows but month labels stay', async ({ page }) => {
  await page.setViewportSize({ width: 1100, height: 900 });
  await openYearly(page);
  const column = page.locator('#yearlyProductionChart .yearly-chart-column').first();
  await expect(column.locator('.yearly-chart-value')).toBeHidden();
  await expect(column.locator('.yearly-chart-month')).toBeVisible();
  await expect(page.getByText('Diğer sütunlar için tabloyu sağa kaydırın →')).toBeVisible();
});
