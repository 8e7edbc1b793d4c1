/** The records calendar's month grid, computed without the DOM. */
import { formatLongDate, monthNames } from '../formats';

/** A calendar month: the full year and the 0-based month. */
export interface CalendarMonth {
  readonly year: number;
  readonly month: number;
}

/** One day button of the grid. */
export interface CalendarDay {
  readonly day: number;
  /** yyyy-mm-dd */
  readonly date: string;
  readonly recorded: boolean;
  readonly selected: boolean;
  /** Accessible name: "4 Ekim 2025, kayıt yok". */
  readonly label: string;
}

export interface CalendarGrid {
  /** "Ekim 2025" */
  readonly title: string;
  /** Empty cells before the 1st, so the grid starts on Monday. */
  readonly leadingBlanks: number;
  readonly days: readonly CalendarDay[];
}

/** The weekday row, Monday first, with the full names for assistive technology. */
export const weekdayHeads: readonly { readonly short: string; readonly name: string }[] = [
  { short: 'Pzt', name: 'Pazartesi' },
  { short: 'Sal', name: 'Salı' },
  { short: 'Çar', name: 'Çarşamba' },
  { short: 'Per', name: 'Perşembe' },
  { short: 'Cum', name: 'Cuma' },
  { short: 'Cmt', name: 'Cumartesi' },
  { short: 'Paz', name: 'Pazar' },
];

/** The month as yyyy-mm text. */
export function calendarMonthText({ year, month }: CalendarMonth): string {
  return `${String(year).padStart(4, '0')}-${String(month + 1).padStart(2, '0')}`;
}

/** Reads yyyy-mm text; null for anything else. */
export function parseCalendarMonth(text: string): CalendarMonth | null {
  const match = /^(\d{4})-(\d{2})$/.exec(text);
  if (match === null) return null;
  const month = Number(match[2]) - 1;
  return month >= 0 && month <= 11 ? { year: Number(match[1]), month } : null;
}

/** The month `delta` months away, across year ends without limit. */
export function shiftCalendarMonth({ year, month }: CalendarMonth, delta: number): CalendarMonth {
  const index = year * 12 + month + delta;
  return { year: Math.floor(index / 12), month: ((index % 12) + 12) % 12 };
}

// UTC with setUTCFullYear keeps both the machine's time zone and the 19xx reading of years
// below 100 out of the weekday.
function utcDate(year: number, month: number, day: number): Date {
  const date = new Date(0);
  date.setUTCFullYear(year, month, day);
  return date;
}

/** Days in a 0-based month of any year. */
export function daysInCalendarMonth({ year, month }: CalendarMonth): number {
  return utcDate(year, month + 1, 0).getUTCDate();
}

/** Monday-first blanks before the 1st: (weekday of the 1st, Sunday = 0, + 6) mod 7. */
export function leadingBlanks({ year, month }: CalendarMonth): number {
  return (utcDate(year, month, 1).getUTCDay() + 6) % 7;
}

/** "04.10.2025": day and month with two digits, four-digit year; other text comes back as is. */
export function shortNumericDate(isoDate: string): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(isoDate);
  return match === null ? isoDate : `${match[3]}.${match[2]}.${match[1]}`;
}

/** The grid of a month: title, blanks and one entry per day, marked recorded and selected. */
export function calendarGrid(
  shown: CalendarMonth,
  isRecorded: (date: string) => boolean,
  selectedDate: string,
): CalendarGrid {
  const prefix = calendarMonthText(shown);
  const days: CalendarDay[] = [];
  for (let day = 1; day <= daysInCalendarMonth(shown); day++) {
    const date = `${prefix}-${String(day).padStart(2, '0')}`;
    const recorded = isRecorded(date);
    days.push({
      day,
      date,
      recorded,
      selected: date === selectedDate,
      label: `${formatLongDate(date)}, ${recorded ? 'kayıt var' : 'kayıt yok'}`,
    });
  }
  return {
    title: `${monthNames[shown.month] ?? ''} ${shown.year}`,
    leadingBlanks: leadingBlanks(shown),
    days,
  };
}
