import type { Page } from '@playwright/test';
import { expect, test, typeInto, waitForStored } from './serve.fixture';

async function openDailyEntry(page: Page): Promise<void> {
  await page.goto('/');
  await expect(page.locator('html')).toHaveAttribute('data-startup-done', 'true');
  await page.locator('#trackingEntryTab').click();
}

const productField = (label: string): string => `input[aria-label="${label} gerçek kilogram"]`;

type Row = [
  group: string,
  product: string,
  expected: string,
  entered: string,
  difference: string,
  status: string,
];

async function expectRows(page: Page, rows: Row[]): Promise<void> {
  const body = page.locator('#dailyOutputsBody tr');
  await expect(body).toHaveCount(rows.length);
  for (const [index, row] of rows.entries()) {
    const cells = body.nth(index).locator('td');
    for (const [column, text] of row.entries()) {
      if (column === 5) await expect(cells.nth(5).locator('[data-status]')).toHaveText(text);
      else await expect(cells.nth(column)).toHaveText(text);
    }
  }
}

async function expectTotals(
  page: Page,
  input: string,
  expected: string,
  output: string,
): Promise<void> {
  await expect(page.locator('#dailyTotalInput')).toHaveText(input);
  await expect(page.locator('#dailyExpectedTotal')).toHaveText(expected);
  await expect(page.locator('#dailyTotalOutput')).toHaveText(output);
}

const awaited = 'Giriş bekleniyor';
const startRows: Row[] = [
  ['But Grubu', 'Kalçalı But', '284,553 kg', '—', '—', awaited],
  ['Kanat Grubu', 'Uçlu Kanat', '66,396 kg', '—', '—', awaited],
  ['Göğüs Grubu', 'Kemiksiz Derili Göğüs', '269,610 kg', '—', '—', awaited],
  ['Göğüs Grubu', 'Kemiksiz Derisiz Göğüs', '248,509 kg', '—', '—', awaited],
  ['Göğüs Grubu', 'Çorbalık', '47,425 kg', '—', '—', awaited],
  ['Fire', 'Kemik', '83,507 kg', '—', '—', awaited],
];

test('the initial day compares six recipe products', async ({ page }) => {
  await openDailyEntry(page);
  await expect(page.locator('#dailyWholeKg')).toHaveValue('700');
  await expect(page.locator('#dailyBacklessKg')).toHaveValue('300');
  await expect(page.locator('#dailyShift')).toHaveValue('Gündüz');
  await expectRows(page, startRows);
  await expectTotals(page, '1.000,000 kg', '1.000,000 kg', '0,000 kg');
  await expect(page.locator('#dailyScore')).toHaveText('—');
  await expect(page.locator('#dailyOverall')).toHaveText('Eksik veri');
  await expect(page.locator('#dailyProductList input')).toHaveCount(21);
});

test('typed amounts fill the comparison and the recorded output', async ({ page }) => {
  await openDailyEntry(page);
  const kalcali = productField('Kalçalı But');
  await typeInto(page, kalcali, '12,5');
  await expectRows(page, [
    ['But Grubu', 'Kalçalı But', '284,553 kg', '12,500 kg', '-272,053 kg', 'Girildi'],
    ...startRows.slice(1),
  ]);
  await expectTotals(page, '1.000,000 kg', '1.000,000 kg', '12,500 kg');

  // A product outside the recipe counts in the output only, and the typed field keeps focus.
  await typeInto(page, productField('Baget'), '10');
  await expect(page.locator(productField('Baget'))).toBeFocused();
  await expect(page.locator('#dailyOutputsBody tr').nth(1).locator('td')).toHaveText([
    'But Grubu',
    'Baget',
    '—',
    '10,000 kg',
    '—',
    'Karşılaştırma yok',
  ]);
  await expectTotals(page, '1.000,000 kg', '1.000,000 kg', '22,500 kg');
});

test('product amounts are read with either decimal point, and a unit makes them invalid', async ({
  page,
}) => {
  await openDailyEntry(page);
  const field = productField('Kalçalı But');
  const firstRow = page.locator('#dailyOutputsBody tr').first();
  for (const [text, entered, status, invalid, output] of [
    ['500,5', '500,500 kg', 'Girildi', 'false', '500,500 kg'],
    ['500.5', '500,500 kg', 'Girildi', 'false', '500,500 kg'],
    ['500,5 kg', '—', 'Geçersiz miktar', 'true', '0,000 kg'],
  ] as const) {
    await typeInto(page, field, text);
    await expect(page.locator(field)).toHaveValue(text);
    await expect(firstRow.locator('td').nth(3), text).toHaveText(entered);
    await expect(firstRow.locator('[data-status]'), text).toHaveText(status);
    await expect(page.locator(field), text).toHaveAttribute('aria-invalid', invalid);
    await expect(page.locator('#dailyTotalOutput'), text).toHaveText(output);
  }
  await expect(page.locator('#dailyNoteLine')).toHaveText(
    'Geçersiz miktarları düzeltin. Kilogramı sıfır veya pozitif bir sayı olarak yazın.',
  );
});

test('input weights: cleared read as zero, unreadable replace the fields by a note', async ({
  page,
}) => {
  await openDailyEntry(page);
  await typeInto(page, productField('Kemik'), '80');
  await typeInto(page, '#dailyWholeKg', '');
  await typeInto(page, '#dailyBacklessKg', '');
  await expectRows(
    page,
    startRows.map(([group, product]) => [
      group,
      product,
      '0,000 kg',
      product === 'Kemik' ? '80,000 kg' : '—',
      product === 'Kemik' ? '80,000 kg' : '—',
      product === 'Kemik' ? 'Girildi' : awaited,
    ]),
  );
  await expectTotals(page, '0,000 kg', '0,000 kg', '80,000 kg');

  await typeInto(page, '#dailyWholeKg', '-5');
  await expect(page.locator('#dailyProductList')).toHaveText(
    'Giriş miktarlarını sıfır veya pozitif bir sayı olarak yazın. Örnek: 500 veya 500,5.',
  );
  await expect(page.locator('#dailyOutputsBody tr')).toHaveCount(0);
  await expectTotals(page, '—', '—', '0,000 kg');

  // The typed amount was kept while the fields were away.
  await typeInto(page, '#dailyWholeKg', '700');
  await expect(page.locator(productField('Kemik'))).toHaveValue('80');
});

test('"Yeni Kayıt" empties the day, keeps the shift and dates it today', async ({ page }) => {
  await openDailyEntry(page);
  await page.locator('#dailyShift').selectOption('Gece');
  await typeInto(page, productField('Kalçalı But'), '12,5');
  await page.locator('#dailyNotes').fill('Tartı yenilendi');
  await page.locator('#newDailyRecordBtn').click();

  const today = await page.evaluate(() => {
    const now = new Date();
    const pad = (value: number): string => String(value).padStart(2, '0');
    return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
  });
  await expect(page.locator('#dailyDate')).toHaveValue(today);
  await expect(page.locator('#dailyShift')).toHaveValue('Gece');
  for (const id of ['dailyWholeKg', 'dailyBacklessKg', 'dailyNotes']) {
    await expect(page.locator(`#${id}`), id).toHaveValue('');
  }
  await expect(page.locator(productField('Kalçalı But'))).toHaveValue('');
  await expectTotals(page, '0,000 kg', '0,000 kg', '0,000 kg');

  await page.locator('#saveDailyRecordBtn').click();
  await expect(page.locator('#dailyError')).toHaveClass(/\bshow\b/);
  await expect(page.locator('#dailyError')).toContainText('bu cihazda');
});

test('the day is kept on the device across a reload', async ({ page }) => {
  await openDailyEntry(page);
  await page.locator('#dailyShift').selectOption('Akşam');
  await typeInto(page, productField('Çorbalık'), '47,4');
  await waitForStored(
    page,
    'daily.entry',
    (value) =>
      (value as { amounts?: Record<string, string> } | null)?.amounts?.['Çorbalık'] === '47,4',
  );
  await page.reload();
  await expect(page.locator('html')).toHaveAttribute('data-startup-done', 'true');
  await page.locator('#trackingEntryTab').click();
  await expect(page.locator(productField('Çorbalık'))).toHaveValue('47,4');
  await expect(page.locator('#dailyShift')).toHaveValue('Akşam');
  await expect(page.locator('#dailyTotalOutput')).toHaveText('47,400 kg');
});

test('the backless mode of the costing pages changes the expected products', async ({ page }) => {
  await page.goto('/');
  await expect(page.locator('html')).toHaveAttribute('data-startup-done', 'true');
  await page.locator('#module2Tab').click();
  await page.locator('#backlessModeSelect').selectOption('skinless');
  await page.locator('#trackingEntryTab').click();
  await expectRows(page, [
    ['But Grubu', 'Kalçalı But', '284,553 kg', '—', '—', awaited],
    ['Kanat Grubu', 'Uçlu Kanat', '66,396 kg', '—', '—', awaited],
    ['Göğüs Grubu', 'Kemiksiz Derisiz Göğüs', '497,239 kg', '—', '—', awaited],
    ['Göğüs Grubu', 'Çorbalık', '47,425 kg', '—', '—', awaited],
    ['Fire', 'Kemik', '104,387 kg', '—', '—', awaited],
  ]);
});
