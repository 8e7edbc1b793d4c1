import Big from 'big.js';

/** A value to display: a plain number, or an exact decimal from costing arithmetic. */
export type Decimal = number | Big;

/** Shown instead of a number that is not finite (NaN, ±Infinity), so no page ever reads "NaN". */
export const missingValue = '—';

/** Turkish month names, January first; index with a 0-based month. */
export const monthNames = [
  'Ocak',
  'Şubat',
  'Mart',
  'Nisan',
  'Mayıs',
  'Haziran',
  'Temmuz',
  'Ağustos',
  'Eylül',
  'Ekim',
  'Kasım',
  'Aralık',
] as const;

/** Short Turkish month names for tight grids, January first: "Oca" … "Ara" (each name's first three letters). */
export const shortMonthNames: readonly string[] = monthNames.map((name) => name.slice(0, 3));

/**
 * `value` in the Turkish number format with exactly `decimals` (a whole number from 0) decimals,
 * rounded half away from zero: "1.845", "-1.234,50"; a non-finite number gives `missingValue`.
 */
export function formatNumber(value: Decimal, decimals = 0): string {
  if (typeof value === 'number' && !Number.isFinite(value)) return missingValue;
  // The shortest round-trip text of a number is the decimal the user typed ("1.005", not
  // 1.00499999999999989...), so rounding it gives the result the user expects.
  const exact = typeof value === 'number' ? new Big(String(value)) : value;
  const rounded = exact.round(decimals, Big.roundHalfUp);
  // Taking the sign apart keeps "-0,00" off the page and puts the minus before the digits.
  const sign = rounded.lt(0) ? '-' : '';
  // toFixed never switches to exponent notation, however large the value.
  const [whole = '0', fraction] = rounded.abs().toFixed(decimals).split('.');
  const grouped = whole.replace(/\B(?=(\d{3})+$)/g, '.');
  return fraction === undefined ? sign + grouped : `${sign}${grouped},${fraction}`;
}

/** An amount as `formatMoney` shows it: to the kuruş, half away from zero. */
export function roundedMoney(value: Big): Big {
  return value.round(2, Big.roundHalfUp);
}

/** Lira with 2 decimals and " TL": "7.479.581,76 TL"; non-finite gives `missingValue`. */
export function formatMoney(value: Decimal): string {
  return withUnit(formatNumber(value, 2), ' TL');
}

/** A percentage with 1 decimal and "%" right after it: "95,0%"; non-finite gives `missingValue`. */
export function formatPercent(value: Decimal): string {
  return withUnit(formatNumber(value, 1), '%');
}

/** Kilograms with 3 decimals and " kg": "49.512,610 kg"; non-finite gives `missingValue`. */
export function formatKilograms(value: Decimal): string {
  return withUnit(formatNumber(value, 3), ' kg');
}

// A unit beside a missing value would suggest there is an amount to read.
function withUnit(formatted: string, unit: string): string {
  return formatted === missingValue ? formatted : formatted + unit;
}

/**
 * A yyyy-mm-dd calendar date as "10 Ekim 2025"; text that is not exactly a real date in that
 * form comes back unchanged, so a bad stored date stays visible instead of becoming "NaN".
 */
export function formatLongDate(isoDate: string): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(isoDate);
  if (match === null) return isoDate;
  const [year, month, day] = match.slice(1).map(Number) as [number, number, number];
  // The day is taken from the text, not from a parsed instant, so the time zone cannot shift
  // it; the Date at local 12:00 only rejects days the month does not have (2025-02-30 would
  // roll over to 2 March). setFullYear keeps years below 100 from being read as 19xx.
  const date = new Date(2000, 0, 1, 12);
  date.setFullYear(year, month - 1, day);
  const exists =
    date.getFullYear() === year && date.getMonth() === month - 1 && date.getDate() === day;
  const monthName = monthNames[month - 1];
  return exists && monthName !== undefined ? `${day} ${monthName} ${match[1]}` : isoDate;
}

/**
 * Reads a typed decimal: surrounding white space is ignored, empty text is 0, and ASCII digits
 * with at most one "." or "," as the decimal point (both mean the same: "1.234" is 1.234) give
 * that number; any other text, and digits too many for a finite number, give NaN.
 */
export function parseDecimalInput(text: string): number {
  const trimmed = text.trim();
  if (trimmed === '') return 0;
  // No sign, no leading separator, no exponent, no thousands grouping: all of those are typos
  // the page should flag rather than guess at.
  if (!/^\d+([.,]\d*)?$/.test(trimmed)) return NaN;
  const value = Number(trimmed.replace(',', '.'));
  return Number.isFinite(value) ? value : NaN;
}

const htmlEntities: Readonly<Record<string, string>> = {
  '&': '&amp;',
  '<': '&lt;',
  '>': '&gt;',
  '"': '&quot;',
  "'": '&#39;',
};

/** `text` made safe for markup, in element content and in quoted attribute values alike. */
export function escapeHtml(text: string): string {
  // One pass over the original text, so an "&" this function wrote is never escaped again.
  return text.replace(/[&<>"']/g, (character) => htmlEntities[character] ?? character);
}

/**
 * The exact decimal a user typed, read by the same rule as `parseDecimalInput`; null where the
 * text cannot be read. Costing arithmetic starts from this, never from a float.
 */
export function parseDecimalExact(text: string): Big | null {
  const trimmed = text.trim();
  if (trimmed === '') return new Big(0);
  if (!/^\d+([.,]\d*)?$/.test(trimmed)) return null;
  const normal = trimmed.replace(',', '.');
  return new Big(normal.endsWith('.') ? normal.slice(0, -1) : normal);
}

/**
 * A value as it is written back into an input: `decimals` decimals with a comma and no thousands
 * grouping, so that `parseDecimalInput` reads it again ("1234,50", not "1.234,50").
 */
export function formatInputDecimal(value: Decimal, decimals: number): string {
  const formatted = formatNumber(value, decimals);
  return formatted === missingValue ? '' : formatted.replaceAll('.', '');
}
