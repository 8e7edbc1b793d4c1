import { Key } from 'selenium-webdriver';
import { describe, expect, test } from 'vitest';
import { publishedRecordGapValues, publishedRecordRows } from '../publishedFigures';
import { useAppWindow, waitFor } from './webkitApp';

const app = useAppWindow();

const calendar = '#recordCalendar';
const trigger = '#dailyResultDateButton';
const day = (date: string) => `#recordCalendarDays [data-date="${date}"]`;

const publishedRecord = {
  '#dailyResultDateText': '1 Ekim 2025',
  '#dailyResultTitle': '1 Ekim 2025 · Akşam',
  '#dailyResultHeading': '1 Ekim 2025',
  '#dailyResultMeta': 'Akşam vardiyası · Örnek Bayi · Örnek Ekip',
  '#resultWholeInput': '634 kg',
  '#resultBacklessInput': '285 kg',
  '#resultTotalInput': '919 kg',
  '#resultOverall': 'İyi işçilik',
  '#resultScore': '96 / 100',
};

// The published cells, then each difference's value at the initial sale prices.
const publishedRows = publishedRecordRows.map((cells, index) => [
  ...cells,
  publishedRecordGapValues[index] ?? '',
]);

async function openRecords(): Promise<void> {
  await app().open();
  await app().click('#trackingResultsTab');
  await app().expectVisible('#trackingResultsContent');
}

async function openCalendar(): Promise<void> {
  await app().click(trigger);
  await app().expectVisible(calendar);
  await app().expectAttribute(trigger, 'aria-expanded', 'true');
}

async function expectMonth(title: string, blanks: number, recorded: number): Promise<void> {
  await app().expectText('#recordCalendarMonth', title);
  // The dots follow once the month's records have been read.
  const counts = await waitFor(`${title} to show ${recorded} recorded days`, async () => {
    const seen = await app().evaluate(() => ({
      blanks: document.querySelectorAll('#recordCalendarDays .calendar-blank').length,
      recorded: document.querySelectorAll('#recordCalendarDays .calendar-day.recorded').length,
    }));
    return { done: seen.recorded === recorded, seen };
  });
  expect(counts, title).toEqual({ blanks, recorded });
}

async function expectPublishedRecord(): Promise<void> {
  await app().expectTexts(publishedRecord);
  await app().expectTableRows('#resultOutputsBody tr', publishedRows);
  await app().expectVisible('#dailyResultReport');
  await app().expectVisible('#dailyResultEmpty', false);
}

describe('records: the calendar and the record it picks', () => {
  test('the published record, months moved, days picked and the record shown', async () => {
    await openRecords();
    await expectPublishedRecord();
    await app().expectVisible(calendar, false);

    await openCalendar();
    await expectMonth('Ekim 2025', 2, 23);
    await app().expectAttribute(day('2025-10-01'), 'aria-pressed', 'true');
    await app().click('#recordCalendarPrev');
    await expectMonth('Eylül 2025', 0, 22);
    await app().expectAttribute(day('2025-09-01'), 'aria-label', '1 Eylül 2025, kayıt var');

    await app().click(day('2025-09-01'));
    await app().expectVisible(calendar, false);
    await app().expectFocused(trigger);
    await app().expectTexts({
      '#dailyResultDateText': '1 Eylül 2025',
      '#dailyResultHeading': '1 Eylül 2025',
    });
    await app().expectValue('#dailyResultDate', '2025-09-01');
    const picked = await app().evaluate(() => ({
      title: document.getElementById('dailyResultTitle')?.textContent ?? '',
      shift: (document.getElementById('dailyResultShift') as HTMLSelectElement).value,
      rows: document.querySelectorAll('#resultOutputsBody tr').length,
    }));
    expect(picked.shift).toMatch(/^(Gündüz|Akşam|Gece)$/);
    expect(picked.title).toBe(`1 Eylül 2025 · ${picked.shift}`);
    expect(picked.rows).toBeGreaterThan(0);
    await app().expectVisible('#dailyResultReport');

    // The calendar opens on the picked month; a Saturday has no record.
    await openCalendar();
    await expectMonth('Eylül 2025', 0, 22);
    await app().click('#recordCalendarNext');
    await app().click('#recordCalendarNext');
    await expectMonth('Kasım 2025', 5, 20);
    await app().click('#recordCalendarPrev');
    await expectMonth('Ekim 2025', 2, 23);
    await app().expectAttribute(day('2025-10-04'), 'aria-label', '4 Ekim 2025, kayıt yok');
    await app().click(day('2025-10-04'));
    await app().expectVisible(calendar, false);
    await app().expectTexts({
      '#dailyResultEmpty': 'Bu tarih için kaydedilmiş bir çalışma bulunmuyor.',
      '#dailyResultTitle': 'Bu gün için örnek kayıt bulunmuyor.',
      '#dailyResultDateText': '04.10.2025',
    });
    await app().expectVisible('#dailyResultEmpty');
    await app().expectVisible('#dailyResultReport', false);

    await openCalendar();
    await app().expectAttribute(day('2025-10-04'), 'aria-pressed', 'true');
    await app().click(day('2025-10-01'));
    await expectPublishedRecord();
  });

  test('Escape hides the calendar and gives the trigger its state back', async () => {
    await openRecords();
    await openCalendar();
    await app().click('#recordCalendarNext');
    await app().expectText('#recordCalendarMonth', 'Kasım 2025');
    await app().press(Key.ESCAPE);
    await app().expectVisible(calendar, false);
    await app().expectAttribute(trigger, 'aria-expanded', 'false');
    await app().expectTexts({ '#dailyResultTitle': '1 Ekim 2025 · Akşam' });
  });
});
