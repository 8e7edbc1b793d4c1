/** The month picker's year of twelve month buttons, bounded by the field's range, without the DOM. */
import { shortMonthNames } from '../formats';
import {
  calendarMonthText,
  calendarMonthTitle,
  compareCalendarMonths,
  parseCalendarMonth,
  type CalendarMonth,
} from './calendarGrid';

/** The months a field accepts; a missing end sets no limit. */
export interface MonthRange {
  readonly min: CalendarMonth | null;
  readonly max: CalendarMonth | null;
}

/** One month button. */
export interface MonthChoice {
  /** yyyy-mm */
  readonly value: string;
  /** "Eki" */
  readonly short: string;
  /** Accessible name: "Ekim 2025". */
  readonly label: string;
  readonly selected: boolean;
  /** Outside the range: shown, but not to be chosen. */
  readonly disabled: boolean;
}

export interface MonthPickerYear {
  readonly year: number;
  /** "2025" */
  readonly title: string;
  /** Whether the year before, or after, holds a month of the range. */
  readonly canGoBack: boolean;
  readonly canGoForward: boolean;
  readonly months: readonly MonthChoice[];
}

/** The range of a field's yyyy-mm `min` and `max`; an absent or unreadable one sets no limit. */
export function monthRange(min: string | null, max: string | null): MonthRange {
  return {
    min: min === null ? null : parseCalendarMonth(min),
    max: max === null ? null : parseCalendarMonth(max),
  };
}

export function inMonthRange(month: CalendarMonth, { min, max }: MonthRange): boolean {
  return (
    (min === null || compareCalendarMonths(month, min) >= 0) &&
    (max === null || compareCalendarMonths(month, max) <= 0)
  );
}

/** "Ekim 2025" for a yyyy-mm value; other text comes back as is. */
export function monthValueLabel(value: string): string {
  const month = parseCalendarMonth(value);
  return month === null ? value : calendarMonthTitle(month);
}

/** The year the picker opens on: the selected month's, else `fallbackYear`, kept inside the range. */
export function openingYear(
  selectedValue: string,
  range: MonthRange,
  fallbackYear: number,
): number {
  const year = parseCalendarMonth(selectedValue)?.year ?? fallbackYear;
  const lowest = range.min?.year ?? year;
  const highest = range.max?.year ?? year;
  return Math.min(Math.max(year, lowest), highest);
}

/** The twelve months of `year`, the selected one and those outside the range marked. */
export function monthPickerYear(
  year: number,
  selectedValue: string,
  range: MonthRange,
): MonthPickerYear {
  const months = shortMonthNames.map((short, month): MonthChoice => {
    const shown = { year, month };
    const value = calendarMonthText(shown);
    return {
      value,
      short,
      label: calendarMonthTitle(shown),
      selected: value === selectedValue,
      disabled: !inMonthRange(shown, range),
    };
  });
  return {
    year,
    title: String(year),
    canGoBack: range.min === null || range.min.year < year,
    canGoForward: range.max === null || range.max.year > year,
    months,
  };
}
