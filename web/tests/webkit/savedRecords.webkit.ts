import { describe, test } from 'vitest';
import { typedFullDay } from '../publishedFigures';
import { useAppWindow } from './webkitApp';

const app = useAppWindow();

const productField = (label: string): string => `input[aria-label="${label} gerçek kilogram"]`;

const fullDay = typedFullDay;

async function typeDay(
  date: string,
  whole: string,
  amounts: readonly (readonly [string, string])[],
) {
  await app().click('#trackingEntryTab');
  await app().expectVisible('#trackingEntryContent');
  await app().typeInto('#dailyDateText', date);
  await app().press('Tab');
  await app().typeInto('#dailyWholeKg', whole);
  for (const [label, amount] of amounts) await app().typeInto(productField(label), amount);
}

describe('saved shifts in WebKitGTK', () => {
  test('a shift is saved, opened, deleted after confirming, and summed in its month', async () => {
    await app().open();
    await typeDay('11.11.2026', '700', fullDay);
    await app().click('#saveDailyRecordBtn');
    await app().expectVisible('#dailySavedNotice');
    await app().expectValue('#dailyWholeKg', '');

    // A second shift of the same date and shift asks before it is kept.
    await typeDay('11.11.2026', '400', [['Kalçalı But', '160']]);
    await app().click('#saveDailyRecordBtn');
    await app().expectVisible('#dailyConfirmOverlay');
    await app().click('#dailyConfirmAcceptBtn');
    await app().expectVisible('#dailyConfirmOverlay', false);
    await app().expectVisible('#dailySavedNotice');

    await app().click('#dailySavedOpenBtn');
    await app().expectVisible('#trackingResultsContent');
    await app().expectTexts({
      '#dailyResultTitle': '11 Kasım 2026 · Gündüz',
      '#resultTotalInput': '400,000 kg',
      '#resultScore': '—',
    });
    await app().expectState('#dailyResultShift', 'enabled', (state) => state.enabled);

    await app().click('#deleteDailyRecordBtn');
    await app().expectVisible('#dailyConfirmOverlay');
    await app().click('#dailyConfirmAcceptBtn');
    await app().expectTexts({ '#resultTotalInput': '1.000,000 kg' });
    await app().expectState('#dailyResultShift', 'disabled', (state) => !state.enabled);

    await app().click('#trackingMonthlyTab');
    await app().click('#monthlyResultMonthButton');
    await app().expectVisible('#monthlyMonthPicker');
    await app().click('#monthlyMonthPickerNext');
    await app().click('#monthlyMonthPickerMonths [data-month="2026-11"]');
    await app().expectTexts({
      '#monthlyResultTitle': 'Kasım 2026',
      '#trackedOperationShifts': '1',
      '#trackedOperationTotalKg': '1.000 kg',
      '#trackedOperationPurchase': '112.900,00 TL',
    });
    await app().expectVisible('#trackingMonthlyContent .sample-banner', false);
  });
});
