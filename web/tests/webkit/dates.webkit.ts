import { Key } from 'selenium-webdriver';
import { describe, test } from 'vitest';
import { useAppWindow } from './webkitApp';

const app = useAppWindow();

describe('dates and months read Turkish on an English system', () => {
  test('the daily date is typed and picked as dd.mm.yyyy', async () => {
    await app().open();
    await app().click('#trackingEntryTab');
    await app().expectVisible('#trackingEntryContent');
    await app().expectValue('#dailyDateText', '11.11.2026');
    await app().expectValue('#dailyDate', '2026-11-11');

    await app().typeInto('#dailyDateText', '1.2.2026');
    await app().press(Key.TAB);
    await app().expectValue('#dailyDateText', '01.02.2026');
    await app().expectValue('#dailyDate', '2026-02-01');

    await app().typeInto('#dailyDateText', '31.02.2026');
    await app().press(Key.TAB);
    await app().expectAttribute('#dailyDateText', 'aria-invalid', 'true');
    await app().expectValue('#dailyDate', '');

    await app().typeInto('#dailyDateText', '15.03.2026');
    await app().press(Key.TAB);
    await app().click('#dailyDateButton');
    await app().expectVisible('#dailyDateCalendar');
    await app().expectText('#dailyDateCalendarMonth', 'Mart 2026');
    await app().click('#dailyDateCalendarNext');
    await app().expectText('#dailyDateCalendarMonth', 'Nisan 2026');
    await app().click('#dailyDateCalendarDays [data-date="2026-04-24"]');
    await app().expectVisible('#dailyDateCalendar', false);
    await app().expectValue('#dailyDateText', '24.04.2026');
    await app().expectValue('#dailyDate', '2026-04-24');
    await app().expectAttribute('#dailyDateText', 'aria-invalid', 'false');
    await app().expectFocused('#dailyDateButton');
  });

  test('the report month is chosen from the Turkish month picker', async () => {
    await app().open();
    await app().click('#trackingMonthlyTab');
    await app().expectVisible('#monthlyReportView');
    await app().expectText('#monthlyResultMonthText', 'Ekim 2025');
    await app().expectValue('#monthlyResultMonth', '2025-10');

    await app().click('#monthlyResultMonthButton');
    await app().expectVisible('#monthlyMonthPicker');
    await app().expectText('#monthlyMonthPickerYear', '2025');
    await app().expectText('#monthlyMonthPicker [data-month="2025-10"]', 'Eki');
    await app().click('#monthlyMonthPicker [data-month="2025-01"]');
    await app().expectVisible('#monthlyMonthPicker', false);
    await app().expectText('#monthlyResultMonthText', 'Ocak 2025');
    await app().expectValue('#monthlyResultMonth', '2025-01');
    await app().expectText('#monthlyResultTitle', 'Ocak 2025');
    await app().expectText('#monthlyResultsBody tr:first-child td:first-child', '1 Ocak 2025');

    await app().click('#monthlyResultMonthButton');
    await app().expectVisible('#monthlyMonthPicker');
    await app().press(Key.ESCAPE);
    await app().expectVisible('#monthlyMonthPicker', false);
    await app().expectFocused('#monthlyResultMonthButton');
  });
});
