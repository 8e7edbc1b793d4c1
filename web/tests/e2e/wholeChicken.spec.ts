import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { wholeChickenStartFigures } from '../publishedFigures';
import {
  expect,
  openApp,
  seedStore,
  startServe,
  stopServe,
  storedWholePrice,
  test,
  typeInto,
  waitForStored,
} from './serve.fixture';

const revenue = (page: Page, label: string) =>
  page.locator(`#partsBody tr[data-product="${label}"] [data-revenue]`);
const share = (page: Page, label: string) =>
  page.locator(`#partsBody tr[data-product="${label}"] [data-output-percent]`);

async function expectFigures(page: Page, figures: Record<string, string>): Promise<void> {
  for (const [id, text] of Object.entries(figures)) {
    await expect(page.locator(`#${id}`), id).toHaveText(text);
  }
}

test('the initial values give the published figures', async ({ page }) => {
  await openApp(page);
  for (const [label, total, percent] of [
    ['Kalçalı But', '71,25 TL', '40,65%'],
    ['Uçlu Kanat', '28,00 TL', '9,49%'],
    ['Çorbalık', '3,75 TL', '6,78%'],
    ['Kemiksiz Derisiz Göğüs', '140,83 TL', '35,50%'],
  ] as const) {
    await expect(revenue(page, label)).toHaveText(total);
    await expect(share(page, label)).toHaveText(percent);
  }
  await expect(
    page.locator('#partsBody tr[data-product="Kemiksiz Derisiz Göğüs"] [data-loss-value]'),
  ).toHaveText('140 g');
  await expectFigures(page, wholeChickenStartFigures);
  await expect(page.locator('#profitAfterLaborFact')).toHaveClass(/status-positive/);
  await page.locator('.bone-sources summary').click();
  await expect(page.locator('#boneSourceList li')).toHaveText(['Göğüs140 g']);
});

test('a carton of 10 multiplies amounts, keeps the percentages and validates its fields', async ({
  page,
}) => {
  await openApp(page);
  await page.getByRole('radio', { name: 'Koli Hesabı' }).check();
  await expect(page.locator('#wholeCartonFields')).toBeVisible();
  await expect(page.locator('#system1Content')).toHaveClass(/batch-mode/);
  await expect(revenue(page, 'Kemiksiz Derisiz Göğüs')).toHaveText('1.408,25 TL');
  await expectFigures(page, {
    boneRevenueFact: '14,00 TL',
    productSaleTotal: '2.452,25 TL',
    wholePurchaseFact: '1.900,35 TL',
    wholeLaborAmountFact: '92,25 TL toplam · 5,00 TL/kg',
    profitAfterLaborFact: '551,90 TL',
    laborMarkupFact: '29,04%',
    laborMarginFact: '22,51%',
    wholeNetMarginFact: '18,74%',
    wholeQuantityTotal: '18.450 g',
  });

  const birds = page.locator('#wholeBirdsPerCarton');
  for (const bad of ['0', '-1', '2,5', '']) {
    await typeInto(page, '#wholeBirdsPerCarton', bad);
    await expect(page.locator('#wholeCartonError'), bad).toBeVisible();
    await expect(page.locator('#wholeCartonError')).toHaveText(
      'Koli ve adet için pozitif tam sayı girin.',
    );
    await expect(birds).toHaveAttribute('aria-invalid', 'true');
    await expect(page.locator('#productSaleTotal')).toHaveText('—');
  }
  await typeInto(page, '#wholeBirdsPerCarton', '10');
  await expect(page.locator('#wholeCartonError')).toBeHidden();
  await expect(birds).toHaveAttribute('aria-invalid', 'false');

  await page.getByRole('radio', { name: '1 Adet Piliç Hesabı' }).check();
  await expect(page.locator('#wholeCartonFields')).toBeHidden();
  await expect(page.locator('#productSaleTotal')).toHaveText('245,23 TL');
});

test('edit mode unlocks the standards; a 2 kg bird and labour 0 give the published figures', async ({
  page,
}) => {
  await openApp(page);
  const weight = page.locator('#wholeWeight');
  await expect(weight).toBeDisabled();
  await page.locator('#editModeBtn').click();
  await expect(page.locator('#editModeBtn')).toHaveAttribute('aria-pressed', 'true');
  await expect(page.locator('#purchasePanel')).toHaveClass(/editing-recipes/);
  await expect(page.locator('#editModeStatus')).toBeVisible();
  await expect(weight).toBeEnabled();

  await typeInto(page, '#wholeWeight', '2,000');
  await expectFigures(page, {
    boneWeightValue: '295 g',
    bonePercentValue: '14,75%',
    wholeQuantityTotal: '2.000 g',
    productSaleTotal: '246,78 TL',
    wholePurchaseFact: '206,00 TL',
    profitAfterLaborFact: '40,78 TL',
    laborMarkupFact: '19,79%',
    laborMarginFact: '16,52%',
    wholeLaborAmountFact: '10,00 TL toplam · 5,00 TL/kg',
    wholeNetMarginFact: '12,47%',
  });
  for (const [label, percent] of [
    ['Kalçalı But', '37,50%'],
    ['Uçlu Kanat', '8,75%'],
    ['Çorbalık', '6,25%'],
    ['Kemiksiz Derisiz Göğüs', '32,75%'],
  ] as const) {
    await expect(share(page, label)).toHaveText(percent);
  }

  await typeInto(page, '#wholeLaborPerKg', '0');
  await expect(page.locator('#wholeNetMarginFact')).toHaveText('16,52%');
  await expect(page.locator('#laborMarginFact')).toHaveText('16,52%');

  await page.locator('#editModeBtn').click();
  await expect(weight).toBeDisabled();
  await expect(page.locator('#editModeStatus')).toBeHidden();
  // Leaving a field tidies it to its usual decimals.
  await expect(page.locator('#wholeLaborPerKg')).toHaveValue('0,00');
});

test('input errors are named in the error line and never show as NaN', async ({ page }) => {
  await openApp(page);
  const errorLine = page.locator('#error');
  await expect(errorLine).toBeHidden();

  const price = '#partsBody tr[data-product="Uçlu Kanat"] input[data-field="price"]';
  await typeInto(page, price, '1.234,5');
  await expect(page.locator(price)).toHaveAttribute('aria-invalid', 'true');
  await expect(errorLine).toBeVisible();
  await expect(errorLine).toContainText('Uçlu Kanat satış fiyatı');
  await expect(page.locator('#productSaleTotal')).toHaveText('—');
  expect(await page.locator('#system1Content').innerText()).not.toContain('NaN');
  await typeInto(page, price, '160');
  await expect(errorLine).toBeHidden();

  await page.locator('#editModeBtn').click();
  await typeInto(page, '#wholeWeight', '3,600');
  await expect(errorLine).toHaveText('Ortalama piliç ağırlığı en fazla 3,500 kg olabilir.');
  await expect(page.locator('#wholeWeight')).toHaveAttribute('aria-invalid', 'true');

  await typeInto(page, '#wholeWeight', '1,500');
  await expect(errorLine).toContainText(
    'Ana parçaların toplamı (1.705 g) piliç ağırlığından (1.500 g) fazla',
  );
});

test('changing a form shows its linked rows under the family heading', async ({ page }) => {
  await openApp(page);
  await page.locator('select[data-product-mode="but"]').selectOption('sarma');
  const legRows = page.locator('#partsBody tr.family-but[data-product]');
  await expect(legRows).toHaveCount(2);
  await expect(legRows.locator('.product-name')).toHaveText(['Baget', 'Sarma']);
  await expect(page.locator('#partsBody .product-group-header.family-but')).toContainText(
    'Baget + Sarma',
  );
  await expect(page.locator('#boneSourceCount')).toHaveText('2 kalem');
  await expect(page.locator('#wholeQuantityTotal')).toHaveText('1.845 g');
  await expect(page.locator('select[data-product-mode="but"]')).toBeFocused();
});

test('the warning guards standard quantities and can be silenced for good', async ({ page }) => {
  await openApp(page);
  await page.locator('#editModeBtn').click();
  const quantity = '#partsBody tr[data-product="Kalçalı But"] .recipe-input';
  const overlay = page.locator('#standardEditWarningOverlay');

  await page.locator(quantity).click();
  await page.keyboard.type('1');
  await expect(overlay).toBeVisible();
  await expect(page.locator('#standardEditWarningDescription')).toContainText('Kalçalı But');
  await page.locator('#standardEditWarningCancelBtn').click();
  await expect(overlay).toBeHidden();
  await expect(page.locator(quantity)).toHaveValue('750');

  await page.locator(quantity).click();
  await page.keyboard.type('1');
  await expect(overlay).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(overlay).toBeHidden();
  await expect(page.locator(quantity)).toHaveValue('750');

  await page.keyboard.type('1');
  await page.locator('#standardEditWarningDismiss').check();
  await page.locator('#standardEditWarningConfirmBtn').click();
  await expect(page.locator(quantity)).toBeFocused();
  await typeInto(page, quantity, '700');
  await expect(
    page.locator('#partsBody tr[data-product="Kemiksiz Derisiz Göğüs"] [data-loss-value]'),
  ).toHaveText('190 g');

  // The choice is kept: after a reload, editing goes ahead without asking.
  await waitForStored(page, 'preferences.standardWarningHidden', (value) => value === true);
  await openApp(page);
  await page.locator('#editModeBtn').click();
  await typeInto(page, quantity, '720');
  await expect(overlay).toBeHidden();
  await expect(page.locator(quantity)).toHaveValue('720');
});

test('standards are saved, kept across a reload, and restored by "Varsayılanlara Dön"', async ({
  page,
}) => {
  await openApp(page);
  const status = page.locator('#standardsStatus');
  const price = '#partsBody tr[data-product="Kalçalı But"] input[data-field="price"]';
  await expect(status).toHaveText('Standartlar kayıtlı');

  await typeInto(page, price, '99');
  await expect(status).toHaveClass(/pending/);
  await expect(status).toHaveText('Kaydedilmemiş değişiklik var');
  await page.locator('#saveDefaultsBtn').click();
  await expect(status).toHaveText('Standartlar kayıtlı');
  await expect(status).not.toHaveClass(/pending/);

  await typeInto(page, price, '120');
  await expect(status).toHaveClass(/pending/);
  await waitForStored(
    page,
    'standards.working',
    (value) => storedWholePrice(value, 'Kalçalı But') === '120',
  );
  await openApp(page);
  await expect(page.locator(price)).toHaveValue('120');
  await expect(status).toHaveText('Kaydedilmemiş değişiklik var');

  await page.locator('#resetBtn').click();
  await expect(page.locator(price)).toHaveValue('99,00');
  await expect(status).toHaveText('Standartlar kayıtlı');
  await expect(revenue(page, 'Kalçalı But')).toHaveText('74,25 TL');
});

test('the "Varsayılan" hints follow the saved standards, not the values being typed', async ({
  page,
}) => {
  await openApp(page);
  const buyHint = page.locator('#buyPriceHint');
  const weightHint = page.locator('#backlessWeightHint');
  await expect(buyHint).toHaveText('Varsayılan: 103,00 TL/kg');

  await page.locator('#editModeBtn').click();
  await typeInto(page, '#buyPrice', '110');
  await expect(buyHint).toHaveText('Varsayılan: 103,00 TL/kg');
  await page.locator('#module2Tab').click();
  await page.locator('#backlessEditModeBtn').click();
  await typeInto(page, '#backlessWeight', '1,2');
  await page.locator('#saveDefaultsBtn').click();
  await expect(weightHint).toHaveText('En fazla 2,000 kg girilebilir. Varsayılan: 1,200 kg.');
  await expect(buyHint).toHaveText('Varsayılan: 110,00 TL/kg');

  await openApp(page);
  await expect(buyHint).toHaveText('Varsayılan: 110,00 TL/kg');
  await expect(weightHint).toHaveText('En fazla 2,000 kg girilebilir. Varsayılan: 1,200 kg.');
});

test('working values survive a restart of the server with the same data folder', async ({
  page,
}) => {
  const dataDir = await mkdtemp(join(tmpdir(), 'verimora-restart-'));
  const price = '#partsBody tr[data-product="Uçlu Kanat"] input[data-field="price"]';
  try {
    const first = await startServe(dataDir);
    await seedStore(first.url, 'preferences.onboardingHidden', true);
    await openApp(page, first.url);
    await page.locator('select[data-product-mode="wing"]').selectOption('split');
    await typeInto(
      page,
      '#partsBody tr[data-product="Karışık Kanat"] input[data-field="price"]',
      '155,50',
    );
    await waitForStored(
      page,
      'standards.working',
      (value) => storedWholePrice(value, 'Karışık Kanat') === '155,50',
    );
    await stopServe(first);

    const second = await startServe(dataDir);
    await openApp(page, second.url);
    await expect(page.locator('select[data-product-mode="wing"]')).toHaveValue('split');
    await expect(
      page.locator('#partsBody tr[data-product="Karışık Kanat"] input[data-field="price"]'),
    ).toHaveValue('155,50');
    await expect(page.locator(price)).toHaveCount(0);
    await stopServe(second);
  } finally {
    await rm(dataDir, { recursive: true, force: true });
  }
});

test('the amount being typed keeps its place on screen when the error line appears above it', async ({
  page,
}) => {
  await openApp(page);
  await page.locator('#editModeBtn').click();
  const quantity = page.locator('#partsBody tr[data-product="Kalçalı But"] .recipe-input');
  await quantity.click();
  await page.keyboard.type('1');
  await page.locator('#standardEditWarningConfirmBtn').click();
  await quantity.press('ControlOrMeta+a');
  await page.keyboard.type('12');
  const before = (await quantity.boundingBox())?.y;
  // The parts grow heavier than the bird: the line comes, then grows with each digit.
  await page.keyboard.type('345');
  await expect(page.locator('#error')).toContainText('piliç ağırlığından (1.845 g) fazla');
  await expect(quantity).toBeFocused();
  await expect
    .poll(async () => Math.abs(((await quantity.boundingBox())?.y ?? 0) - (before ?? 0)), {
      message: 'the field stays where it was on screen',
    })
    .toBeLessThanOrEqual(2);
  await page.keyboard.press('ControlOrMeta+a');
  await page.keyboard.type('750');
  await expect(page.locator('#error')).toBeHidden();
  await expect
    .poll(async () => Math.abs(((await quantity.boundingBox())?.y ?? 0) - (before ?? 0)))
    .toBeLessThanOrEqual(2);
});
