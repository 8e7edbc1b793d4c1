import { describe, test } from 'vitest';
import { typedFullDay } from '../publishedFigures';
import { useAppWindow, waitFor } from './webkitApp';

const app = useAppWindow();

const productField = (label: string): string => `input[aria-label="${label} gerçek kilogram"]`;

// Meat short and bone over: poor workmanship, though the bone reads as a gain in lira.
const boneOver = new Map<string, string>([
  ...typedFullDay,
  ['Kalçalı But', '268'],
  ['Kemiksiz Derisiz Göğüs', '232'],
  ['Kemik', '95'],
]);

async function saveDay(date: string, shift: string, amounts: ReadonlyMap<string, string>) {
  await app().click('#trackingEntryTab');
  await app().expectVisible('#trackingEntryContent');
  await app().typeInto('#dailyDateText', date);
  await app().press('Tab');
  await app().selectOption('#dailyShift', shift);
  await app().typeInto('#dailyWholeKg', '700');
  await app().typeInto('#dailyBacklessKg', '300');
  for (const [label, amount] of amounts) await app().typeInto(productField(label), amount);
}

describe('one verdict per shift in WebKitGTK', () => {
  test('the daily entry, the monthly table and the record say the same word', async () => {
    await app().open();
    await saveDay('11.11.2026', 'Gündüz', new Map(typedFullDay));
    await app().expectText('#dailyOverall', 'İyi');
    await app().click('#saveDailyRecordBtn');
    await app().expectVisible('#dailySavedNotice');
    await saveDay('12.11.2026', 'Akşam', boneOver);
    await app().expectText('#dailyOverall', 'Kötü');
    await app().click('#saveDailyRecordBtn');
    await app().expectVisible('#dailySavedNotice');

    await app().click('#trackingMonthlyTab');
    await app().click('#monthlyResultMonthButton');
    await app().expectVisible('#monthlyMonthPicker');
    await app().click('#monthlyMonthPickerNext');
    await app().click('#monthlyMonthPickerMonths [data-month="2026-11"]');
    await app().expectText('#monthlyResultTitle', 'Kasım 2026');
    await waitFor('the month to read one good and one poor shift', async () => {
      const seen = await app().evaluate(() =>
        [...document.querySelectorAll('#monthlyResultsBody tr')].map((row) => ({
          status: row.querySelector('.shift-status')?.textContent.trim() ?? '',
          marked: row.classList.contains('needs-attention'),
        })),
      );
      const expected = [
        { status: 'İyi · 80', marked: false },
        { status: 'Kötü · 52', marked: true },
      ];
      return { done: JSON.stringify(seen) === JSON.stringify(expected), seen };
    });
    await app().expectTexts({
      '#monthlyAttentionDays': '1',
      '#monthlyAttentionShifts': '12 Kasım · Akşam',
    });

    await app().click('#monthlyResultsBody tr:nth-child(2)');
    await app().expectVisible('#trackingResultsContent');
    await app().expectTexts({
      '#dailyResultTitle': '12 Kasım 2026 · Akşam',
      '#resultOverall': 'Kötü',
    });
  });
});
