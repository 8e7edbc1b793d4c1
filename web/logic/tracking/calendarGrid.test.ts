import { describe, expect, it } from 'vitest';
import {
  calendarGrid,
  calendarMonthText,
  localIsoDate,
  parseCalendarMonth,
  parseIsoDate,
  shiftCalendarMonth,
  shiftIsoDate,
  shortNumericDate,
} from './calendarGrid';
import { recordOfDate } from '../records/sampleYear';

const hasRecord = (date: string): boolean => recordOfDate(date) !== null;

describe('calendarGrid', () => {
  it.each([
    ['2025-10', 'Ekim 2025', 2, 31, 23],
    ['2025-06', 'Haziran 2025', 6, 30, 21],
    ['2025-09', 'Eylül 2025', 0, 30, 22],
    ['2025-02', 'Şubat 2025', 5, 28, 20],
    ['2024-12', 'Aralık 2024', 6, 31, 0],
    ['2024-02', 'Şubat 2024', 3, 29, 0],
  ])('%s: "%s", %i blanks, %i days, %i recorded', (text, title, blanks, days, recorded) => {
    const shown = parseCalendarMonth(text);
    if (shown === null) throw new Error(text);
    const grid = calendarGrid(shown, { selectedDate: '', isRecorded: hasRecord });
    expect(grid.title).toBe(title);
    expect(grid.leadingBlanks).toBe(blanks);
    expect(grid.days).toHaveLength(days);
    expect(grid.days.filter((day) => day.recorded)).toHaveLength(recorded);
  });

  it('marks the selected day and names each day for assistive technology', () => {
    const grid = calendarGrid(
      { year: 2025, month: 9 },
      { selectedDate: '2025-10-04', isRecorded: hasRecord },
    );
    expect(
      grid.days
        .slice(2, 4)
        .map(({ day, date, recorded, selected, label }) => [day, date, recorded, selected, label]),
    ).toEqual([
      [3, '2025-10-03', true, false, '3 Ekim 2025, kayıt var'],
      [4, '2025-10-04', false, true, '4 Ekim 2025, kayıt yok'],
    ]);
  });

  it('without record marks names days by their date and marks today', () => {
    const grid = calendarGrid(
      { year: 2026, month: 10 },
      { selectedDate: '2026-11-11', today: '2026-11-12' },
    );
    expect(
      grid.days
        .slice(10, 12)
        .map(({ label, recorded, selected, today }) => [label, recorded, selected, today]),
    ).toEqual([
      ['11 Kasım 2026', false, true, false],
      ['12 Kasım 2026', false, false, true],
    ]);
    expect(grid.title).toBe('Kasım 2026');
  });
});

describe('calendar months and short dates', () => {
  it.each([
    ['2025-01', -1, '2024-12'],
    ['2025-12', 1, '2026-01'],
    ['2025-10', 0, '2025-10'],
    ['2025-10', -22, '2023-12'],
    ['2025-03', 13, '2026-04'],
  ])('%s moved by %i is %s', (from, delta, to) => {
    const start = parseCalendarMonth(from);
    if (start === null) throw new Error(from);
    expect(calendarMonthText(shiftCalendarMonth(start, delta))).toBe(to);
  });

  it.each([
    ['2025-13', null],
    ['2025-1', null],
    ['', null],
  ])('"%s" is no calendar month', (text, expected) => {
    expect(parseCalendarMonth(text)).toBe(expected);
  });

  it.each([
    ['2025-10-04', '04.10.2025'],
    ['2024-12-31', '31.12.2024'],
    ['bozuk', 'bozuk'],
  ])('%s reads %s', (iso, short) => {
    expect(shortNumericDate(iso)).toBe(short);
  });
});

describe('day arithmetic', () => {
  it.each([
    ['2025-10-31', 1, '2025-11-01'],
    ['2025-01-01', -1, '2024-12-31'],
    ['2024-02-28', 1, '2024-02-29'],
    ['2025-02-28', 1, '2025-03-01'],
    ['2025-10-04', -7, '2025-09-27'],
    ['2025-12-29', 7, '2026-01-05'],
    ['2025-02-30', 1, '2025-02-30'],
  ])('%s moved by %i days is %s', (from, delta, to) => {
    expect(shiftIsoDate(from, delta)).toBe(to);
  });

  it.each([
    ['2024-02-29', true],
    ['2025-02-29', false],
    ['2025-04-31', false],
    ['2025-13-01', false],
    ['2025-10-00', false],
    ['2025-10-4', false],
  ])('%s exists: %s', (text, exists) => {
    expect(parseIsoDate(text) !== null).toBe(exists);
  });

  it('dates a clock reading by the local calendar', () => {
    expect(localIsoDate(new Date(2026, 0, 5, 23, 59))).toBe('2026-01-05');
    expect(localIsoDate(new Date(2026, 11, 31, 0, 1))).toBe('2026-12-31');
  });
});
