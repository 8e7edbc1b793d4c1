/** Reading a date the user types, without the DOM. */
import { isoDate, parseIsoDate } from './calendarGrid';
import { monthNames } from '../formats';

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

/**
 * Why `text` names no date, in Turkish, for a field that refuses it: a day its month lacks is
 * named as such ("Kasım 2026 30 gün çeker; 31.11.2026 diye bir gün yok."), anything else is asked
 * for again in the right form. Empty for text that is a date.
 */
export function typedDateProblem(text: string): string {
  const trimmed = text.trim();
  if (parseTypedDate(trimmed) !== null) return '';
  const match = typedDatePattern.exec(trimmed);
  const month = match === null ? NaN : Number(match[3]);
  if (match !== null && month >= 1 && month <= 12) {
    const year = Number(match[4]);
    const days = new Date(Date.UTC(year, month, 0)).getUTCDate();
    return `${monthNames[month - 1] ?? ''} ${String(year)} ${String(days)} gün çeker; ${trimmed} diye bir gün yok.`;
  }
  return 'Tarihi gg.aa.yyyy biçiminde yazın, örneğin 01.10.2025.';
}
