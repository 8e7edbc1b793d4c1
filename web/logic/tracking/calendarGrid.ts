/** The month grid of the pop-up day calendars, and the day arithmetic they need, without the DOM. */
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
  readonly today: boolean;
  /** Accessible name: "4 Ekim 2025", with ", kayıt yok" or ", kayıt var" where records are marked. */
  readonly label: string;
}

export interface CalendarGrid {
  /** "Ekim 2025" */
  readonly title: string;
  /** Empty cells before the 1st, so the grid starts on Monday. */
  readonly leadingBlanks: number;
  readonly days: readonly CalendarDay[];
}

/** What a calendar marks besides the days themselves. */
export interface CalendarMarks {
  /** yyyy-mm-dd of the chosen day; any other text selects nothing. */
  readonly selectedDate: string;
  /** Given, every day says whether it holds a record, on screen and in its name. */
  readonly isRecorded?: ((date: string) => boolean) | undefined;
  /** yyyy-mm-dd of the user's today. */
  readonly today?: string | undefined;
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

const pad2 = (value: number): string => String(value).padStart(2, '0');

/** The month as yyyy-mm text. */
export function calendarMonthText({ year, month }: CalendarMonth): string {
  return `${String(year).padStart(4, '0')}-${pad2(month + 1)}`;
}

/** "Ekim 2025" */
export function calendarMonthTitle({ year, month }: CalendarMonth): string {
  return `${monthNames[month] ?? ''} ${year}`;
}

/** Reads yyyy-mm text; null for anything else. */
export function parseCalendarMonth(text: string): CalendarMonth | null {
  const match = /^(\d{4})-(\d{2})$/.exec(text);
  if (match === null) return null;
  const month = Number(match[2]) - 1;
  return month >= 0 && month <= 11 ? { year: Number(match[1]), month } : null;
}

/** Orders months: negative when `a` comes first, 0 when they are the same month. */
export function compareCalendarMonths(a: CalendarMonth, b: CalendarMonth): number {
  return a.year * 12 + a.month - (b.year * 12 + b.month);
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

/** yyyy-mm-dd of a day of a month; the day is not checked. */
export function isoDate({ year, month }: CalendarMonth, day: number): string {
  return `${calendarMonthText({ year, month })}-${pad2(day)}`;
}

/** The calendar month a clock reading falls in where the user is. */
export function localCalendarMonth(instant: Date): CalendarMonth {
  return { year: instant.getFullYear(), month: instant.getMonth() };
}

/** The calendar date a clock reading falls on where the user is, as yyyy-mm-dd. */
export function localIsoDate(instant: Date): string {
  return isoDate(localCalendarMonth(instant), instant.getDate());
}

/** The month and day of a yyyy-mm-dd date that exists; null for any other text. */
export function parseIsoDate(text: string): { month: CalendarMonth; day: number } | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (match === null) return null;
  const month = parseCalendarMonth(`${match[1]}-${match[2]}`);
  const day = Number(match[3]);
  if (month === null || day < 1 || day > daysInCalendarMonth(month)) return null;
  return { month, day };
}

/** The yyyy-mm-dd date `delta` days away from an existing one; other text comes back as is. */
export function shiftIsoDate(date: string, delta: number): string {
  const parsed = parseIsoDate(date);
  if (parsed === null) return date;
  const moved = utcDate(parsed.month.year, parsed.month.month, parsed.day + delta);
  return isoDate({ year: moved.getUTCFullYear(), month: moved.getUTCMonth() }, moved.getUTCDate());
}

/** "04.10.2025": day and month with two digits, four-digit year; other text comes back as is. */
export function shortNumericDate(isoText: string): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(isoText);
  return match === null ? isoText : `${match[3]}.${match[2]}.${match[1]}`;
}

/** The grid of a month: title, blanks and one entry per day with its marks. */
export function calendarGrid(shown: CalendarMonth, marks: CalendarMarks): CalendarGrid {
  const days: CalendarDay[] = [];
  for (let day = 1; day <= daysInCalendarMonth(shown); day++) {
    const date = isoDate(shown, day);
    const recorded = marks.isRecorded?.(date) ?? false;
    const recordNote =
      marks.isRecorded === undefined ? '' : recorded ? ', kayıt var' : ', kayıt yok';
    days.push({
      day,
      date,
      recorded,
      selected: date === marks.selectedDate,
      today: date === marks.today,
      label: `${formatLongDate(date)}${recordNote}`,
    });
  }
  return { title: calendarMonthTitle(shown), leadingBlanks: leadingBlanks(shown), days };
}
