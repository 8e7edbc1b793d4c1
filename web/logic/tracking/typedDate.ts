/** Reading a date the user types, without the DOM. */
import { isoDate, parseIsoDate } from './calendarGrid';

// Day, month and a four-digit year, in Turkish order, with one kind of separator throughout.
const typedDatePattern = /^(\d{1,2})([./-])(\d{1,2})\2([1-9]\d{3})$/;

/**
 * A date typed as d.m.yyyy or dd.mm.yyyy, or with "/" or "-" in place of the dots, as
 * yyyy-mm-dd; null for text that is not such a date or names a day the month lacks (31.02.2026).
 */
export function parseTypedDate(text: string): string | null {
  const match = typedDatePattern.exec(text.trim());
  if (match === null) return null;
  const date = isoDate({ year: Number(match[4]), month: Number(match[3]) - 1 }, Number(match[1]));
  return parseIsoDate(date) === null ? null : date;
}
