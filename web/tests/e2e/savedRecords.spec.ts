import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { typedFullDay } from '../publishedFigures';
import { expect, openApp, seedStore, startServe, stopServe, test, typeInto } from './serve.fixture';
import { showMonth } from './shifts';

// Whole days are typed key by key; a slow machine needs more than the default half minute.
test.describe.configure({ timeout: 120_000 });

const fullDay = Object.fromEntries(typedFullDay);

const product = (page: Page, label: string) =>
  page.locator(`#dailyProductList input[data-product="${label}"]`);

async function typeDay(
  page: Page,
  day: { date: string; shift: string; whole: string; backless: string; amounts: object },
): Promise<void> {
  await page.click('#trackingEntryTab');
  await typeInto(page, '#dailyDateText', day.date);
  await page.locator('#dailyDateText').press('Tab');
  await page.locator('#dailyShift').selectOption(day.shift);
  await typeInto(page, '#dailyWholeKg', day.whole);
  await typeInto(page, '#dailyBacklessKg', day.backless);
  for (const [label, amount] of Object.entries(day.amounts)) {
    await typeInto(page, `#dailyProductList input[data-product="${label}"]`, String(amount));
  }
}

async function saveDay(page: Page): Promise<void> {
  await page.click('#saveDailyRecordBtn');
}

async function confirm(page: Page, text: string | RegExp): Promise<void> {
  await expect(page.locator('#dailyConfirmOverlay')).toBeVisible();
  await expect(page.locator('#dailyConfirmDescription')).toContainText(text);
  await page.click('#dailyConfirmAcceptBtn');
  await expect(page.locator('#dailyConfirmOverlay')).toBeHidden();
}

/** Moves the records calendar from its month to November 2026 and picks a day. */
async function pickNovember2026Day(page: Page, day: string): Promise<void> {
  await page.click('#trackingResultsTab');
  await page.click('#dailyResultDateButton');
  while ((await page.locator('#recordCalendarMonth').textContent()) !== 'Kasım 2026') {
    await page.click('#recordCalendarNext');
  }
  const button = page.locator(`#recordCalendarDays [data-date="2026-11-${day}"]`);
  await expect(button).toHaveClass(/recorded/);
  await button.click();
}

test('a typed shift is saved, found, corrected, summed and deleted', async ({ page }) => {
  await openApp(page);
  await typeDay(page, {
    date: '11.11.2026',
    shift: 'Gündüz',
    whole: '700',
    backless: '300',
    amounts: fullDay,
  });
  await typeInto(page, '#dailyNotes', 'Tartı kontrol edildi.');
  await saveDay(page);

  const notice = page.locator('#dailySavedNotice');
  await expect(notice).toBeVisible();
  await expect(page.locator('#dailySavedText')).toHaveText(
    /^Kayıt saklandı: 11 Kasım 2026 · Gündüz · 1\.000,000 kg giriş · puan \d+ \/ 100\.$/,
  );
  // Cleared as "Yeni Kayıt" would: weights, amounts and note empty, the shift kept.
  await expect(page.locator('#dailyWholeKg')).toHaveValue('');
  await expect(page.locator('#dailyNotes')).toHaveValue('');
  await expect(product(page, 'Kalçalı But')).toHaveValue('');
  await expect(page.locator('#dailyShift')).toHaveValue('Gündüz');
  await expect(page.locator('#dailySaveMessage')).toHaveText(
    'Girdiğiniz günlük çalışma bu cihazda otomatik saklanır.',
  );

  await page.click('#dailySavedOpenBtn');
  await expect(page.locator('#trackingResultsContent')).toBeVisible();
  await expect(page.locator('#dailyResultTitle')).toHaveText('11 Kasım 2026 · Gündüz');
  await expect(page.locator('#dailyResultMeta')).toHaveText(
    'Gündüz vardiyası · Bayi belirtilmedi · Ekip belirtilmedi',
  );
  await expect(page.locator('#resultTotalInput')).toHaveText('1.000,000 kg');
  await expect(
    page.locator('#resultOutputsBody tr[data-product="Kalçalı But"] td:not(.gap-value)'),
  ).toHaveText([
    'But Grubu',
    'Kalçalı But',
    '284,553 kg',
    '290,000 kg',
    '5,447 kg',
    'Orta işçilik',
  ]);
  // 5,447 kg × 95 TL; the shift's six differences at the prices it was saved with.
  await expect(
    page.locator('#resultOutputsBody tr[data-product="Kalçalı But"] .gap-value'),
  ).toHaveText('+517,48 TL');
  await expect(page.locator('#resultYieldGapValue')).toHaveText('+718,95 TL');
  await expect(page.locator('#resultOutputsBody tr.gap-worst')).toHaveAttribute(
    'data-product',
    'Çorbalık',
  );
  await expect(page.locator('#resultNotes')).toHaveText('Günlük not: Tartı kontrol edildi.');
  await expect(page.locator('#resultAssessment')).toContainText(
    'Tahmini alış 112.900,00 TL, satış 143.221,05 TL',
  );
  await expect(page.locator('#correctPurchasePriceBtn')).toBeEnabled();
  await expect(page.locator('#deleteDailyRecordBtn')).toBeEnabled();

  // A second shift of the same day and shift, with one product only, asks twice in one question.
  await typeDay(page, {
    date: '11.11.2026',
    shift: 'Gündüz',
    whole: '400',
    backless: '0',
    amounts: { 'Kalçalı But': '160' },
  });
  await saveDay(page);
  await confirm(page, /kaydedilmiş 1 vardiya var.*Ürün kaydı eksik/);
  await expect(page.locator('#dailySavedText')).toContainText('puansız (eksik ürün kaydı)');

  await pickNovember2026Day(page, '11');
  const shifts = page.locator('#dailyResultShift');
  await expect(shifts).toBeEnabled();
  await expect(shifts.locator('option')).toHaveText(['Gündüz (1. kayıt)', 'Gündüz (2. kayıt)']);
  await shifts.selectOption({ label: 'Gündüz (2. kayıt)' });
  await expect(page.locator('#resultTotalInput')).toHaveText('400,000 kg');
  await expect(page.locator('#resultScore')).toHaveText('—');
  await shifts.selectOption({ label: 'Gündüz (1. kayıt)' });
  await expect(page.locator('#resultTotalInput')).toHaveText('1.000,000 kg');

  // Correct the first shift's purchase: a bad price is refused, a good one previewed and kept.
  await page.click('#correctPurchasePriceBtn');
  await expect(page.locator('#purchaseCorrectionOverlay')).toBeVisible();
  await expect(page.locator('#purchaseCorrectionWhole')).toHaveValue('103,00');
  await expect(page.locator('#purchaseCorrectionOldPurchase')).toHaveText('112.900,00 TL');
  await typeInto(page, '#purchaseCorrectionWhole', '10a');
  await expect(page.locator('#purchaseCorrectionError')).toHaveText(
    'Alış fiyatı okunamadı (bütün piliç). Fiyatı TL/kg olarak sıfır veya pozitif bir sayıyla yazın. Örnek: 92,35.',
  );
  await expect(page.locator('#purchaseCorrectionSaveBtn')).toBeDisabled();
  await typeInto(page, '#purchaseCorrectionWhole', '100');
  await typeInto(page, '#purchaseCorrectionBackless', '130,5');
  await expect(page.locator('#purchaseCorrectionError')).toBeHidden();
  await expect(page.locator('#purchaseCorrectionNewPurchase')).toHaveText('109.150,00 TL');
  await expect(page.locator('#purchaseCorrectionProfitChange')).toHaveText('+3.750,00 TL');
  await page.click('#purchaseCorrectionSaveBtn');
  await expect(page.locator('#purchaseCorrectionOverlay')).toBeHidden();
  await expect(page.locator('#resultAssessment')).toContainText(
    'Alış fiyatı düzeltildi: bütün piliç 103,00 TL/kg → 100,00 TL/kg, sırtsız göğüs 136,00 TL/kg → 130,50 TL/kg.',
  );

  // The month sums both shifts with the corrected purchase; the sample banner is gone.
  await showMonth(page, '2026-11');
  await expect(page.locator('#monthlyResultTitle')).toHaveText('Kasım 2026');
  await expect(page.locator('#trackingMonthlyContent .sample-banner')).toBeHidden();
  await expect(page.locator('#trackedOperationShifts')).toHaveText('2');
  await expect(page.locator('#monthlyWorkedDays')).toHaveText('1');
  await expect(page.locator('#trackedOperationTotalKg')).toHaveText('1.400 kg');
  await expect(page.locator('#trackedOperationPurchase')).toHaveText('150.350,00 TL');
  await expect(page.locator('#monthlyResultsBody tr')).toHaveCount(2);

  await page.click('#yearlyReportTab');
  await typeInto(page, '#yearlyResultYear', '2026');
  await page.locator('#yearlyResultYear').press('Enter');
  await expect(page.locator('#yearlyResultTitle')).toHaveText('2026 Yıllık Rapor');
  await expect(page.locator('#yearlyShifts')).toHaveText('2');
  await expect(page.locator('#yearlyPurchase')).toHaveText('150.350,00 TL');
  // A year without a saved shift is refused and snaps back.
  await typeInto(page, '#yearlyResultYear', '2031');
  await page.locator('#yearlyResultYear').press('Enter');
  await expect(page.locator('#yearlyResultYear')).toHaveValue('2026');

  // Delete the second shift after confirming.
  await pickNovember2026Day(page, '11');
  await page.locator('#dailyResultShift').selectOption({ label: 'Gündüz (2. kayıt)' });
  await expect(page.locator('#resultTotalInput')).toHaveText('400,000 kg');
  await page.click('#deleteDailyRecordBtn');
  // The question names which of the day's two Gündüz shifts goes.
  await confirm(page, '11 Kasım 2026 · Gündüz (2. kayıt) kaydı silinecek.');
  await expect(page.locator('#resultTotalInput')).toHaveText('1.000,000 kg');
  await expect(page.locator('#dailyResultShift')).toBeDisabled();
  await showMonth(page, '2026-11');
  await expect(page.locator('#trackedOperationShifts')).toHaveText('1');
});

test('refusals say what to change and keep the typed day', async ({ page }) => {
  await openApp(page);
  await typeDay(page, {
    date: '31.02.2026',
    shift: 'Akşam',
    whole: '700',
    backless: '300',
    amounts: {},
  });
  await saveDay(page);
  await expect(page.locator('#dailyError')).toHaveText(
    'Çalışma tarihi okunamadı: Şubat 2026 28 gün çeker; 31.02.2026 diye bir gün yok.',
  );
  await typeDay(page, {
    date: '12.11.2026',
    shift: 'Akşam',
    whole: '0',
    backless: '',
    amounts: {},
  });
  await saveDay(page);
  await expect(page.locator('#dailyError')).toHaveText(
    'Kaydedilecek giriş yok. İri piliç veya sırtsız göğüs girişini kilogram olarak yazın.',
  );
  await typeDay(page, {
    date: '12.11.2026',
    shift: 'Akşam',
    whole: '700',
    backless: '300',
    amounts: { Kemik: '7,5 kg' },
  });
  await saveDay(page);
  await expect(page.locator('#dailyError')).toHaveText(
    'Geçersiz ürün miktarı: Kemik. Kilogramı sıfır veya pozitif bir sayı olarak yazın.',
  );
  // An incomplete day asks first; "Vazgeç" keeps everything as typed.
  await typeInto(page, '#dailyProductList input[data-product="Kemik"]', '79');
  await saveDay(page);
  await expect(page.locator('#dailyConfirmDescription')).toContainText('Ürün kaydı eksik');
  await page.click('#dailyConfirmCancelBtn');
  await expect(page.locator('#dailySavedNotice')).toBeHidden();
  await expect(page.locator('#dailyWholeKg')).toHaveValue('700');
  await expect(product(page, 'Kemik')).toHaveValue('79');
});

test('saved shifts survive a restart and keep their figures when the standards change', async ({
  page,
}) => {
  const dataDir = await mkdtemp(join(tmpdir(), 'verimora-records-'));
  try {
    const first = await startServe(dataDir);
    await seedStore(first.url, 'preferences.onboardingHidden', true);
    await openApp(page, first.url);
    await typeDay(page, {
      date: '03.03.2027',
      shift: 'Gece',
      whole: '700',
      backless: '300',
      amounts: fullDay,
    });
    await saveDay(page);
    await expect(page.locator('#dailySavedNotice')).toBeVisible();
    await stopServe(first);

    const second = await startServe(dataDir);
    await openApp(page, second.url);
    // A new sale price, saved as the standard, must not reach the saved shift.
    await page.click('#module1Tab');
    await typeInto(
      page,
      '#partsBody tr[data-product="Kalçalı But"] input[data-field="price"]',
      '99',
    );
    await page.click('#saveDefaultsBtn');
    await expect(page.locator('#standardsStatus')).toHaveText('Standartlar kayıtlı');

    await showMonth(page, '2027-03');
    await expect(page.locator('#monthlyResultTitle')).toHaveText('Mart 2027');
    await expect(page.locator('#trackedOperationPurchase')).toHaveText('112.900,00 TL');
    await expect(page.locator('#trackedOperationRevenue')).toHaveText('143.221,05 TL');
    await expect(page.locator('#monthlyResultsBody tr td').nth(1)).toHaveText('Gece');
    await page.locator('#monthlyResultsBody tr').first().click();
    await expect(page.locator('#dailyResultTitle')).toHaveText('3 Mart 2027 · Gece');
    await stopServe(second);
  } finally {
    await rm(dataDir, { recursive: true, force: true });
  }
});
