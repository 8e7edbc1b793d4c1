/**
 * What a year report adds up for each month of saved shifts. The host answers it from its own
 * records (`records_month_totals`); a page without the host computes it here by the same rules,
 * and both are checked against one shared table of cases.
 *
 * Each shift's amounts are added as the pages show them, rounded half away from zero (money to 2
 * decimals, kilograms to 3), so that a column of exported shifts sums to the month's total. A
 * shift whose summary cannot be computed with is left out of every sum and named instead.
 */
import Big from 'big.js';
import { sum } from './exactSum';
import type { ListedRecord, MonthTotals, UnreadableRecord } from '../host/commands';

export type { MonthTotals, UnreadableRecord } from '../host/commands';

const kilogramNames = ['inputKg', 'wholeKg', 'backlessKg'] as const;
const amountNames = [
  ...kilogramNames,
  'purchase',
  'revenue',
  'labor',
  'expense',
  'profit',
] as const;
type AmountName = (typeof amountNames)[number];
const isKilograms = (name: string): boolean => (kilogramNames as readonly string[]).includes(name);

// The exact sums refuse more digits than this on either side of the point.
const mostDigits = 400;
const decimalPattern = /^-?(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d{1,6}))?$/;

/** Whether `text` is a decimal the host adds: minus, digits, point, an exponent of up to six digits. */
export function readsAsDecimal(text: string): boolean {
  const match = decimalPattern.exec(text);
  if (match === null) return false;
  const whole = match[1]?.length ?? 0;
  const fraction = match[2]?.length ?? 0;
  if (whole + fraction === 0) return false;
  const places = fraction - Number(match[3] ?? '0');
  return places <= mostDigits && whole + fraction - places <= mostDigits;
}

// A minus before a digit other than zero.
const negativeText = (text: string): boolean => /^-0*\.?0*[1-9]/.test(text.split(/[eE]/)[0] ?? '');

function numberFault(value: unknown, name: string, notNegative: boolean): string | null {
  if (value === undefined) return `özetteki "${name}" eksik`;
  const readable =
    (typeof value === 'number' && Number.isFinite(value)) ||
    (typeof value === 'string' && readsAsDecimal(value));
  if (!readable) return `özetteki "${name}" bir sayı değil`;
  const negative = typeof value === 'number' ? value < 0 : negativeText(value);
  return notNegative && negative ? `özetteki "${name}" sıfırdan küçük olamaz` : null;
}

/**
 * Nothing for a summary the lists and sums can use, else the host's phrase naming the field and
 * its fault (`özetteki "wholeKg" bir sayı değil`); the same rules as the host's record check.
 */
export function summaryFault(summary: unknown): string | null {
  if (typeof summary !== 'object' || summary === null || Array.isArray(summary)) {
    return 'özet bir nesne değil';
  }
  const values = summary as Record<string, unknown>;
  for (const name of amountNames) {
    const fault = numberFault(values[name], name, isKilograms(name));
    if (fault !== null) return fault;
  }
  const gap = values.yieldGap;
  if (gap !== undefined && gap !== null) {
    const fault = numberFault(gap, 'yieldGap', false);
    if (fault !== null) return fault;
  }
  const score = values.score;
  if (score === undefined) return 'özetteki "score" eksik';
  if (score !== null) {
    if (typeof score !== 'number' || !Number.isFinite(score))
      return 'özetteki "score" bir sayı değil';
    if (score < 0 || score > 100) return 'özetteki "score" 0 ile 100 arasında olmalı';
  }
  for (const name of ['customer', 'crew']) {
    const text = values[name];
    if (text !== undefined && typeof text !== 'string')
      return `özetteki "${name}" bir metin olmalı`;
  }
  return null;
}

/** A checked amount as the page shows it: money to 2 decimals, kilograms to 3, half away from zero. */
function shown(value: unknown, places: number): string {
  return new Big(typeof value === 'number' ? String(value) : (value as string))
    .round(places, Big.roundHalfUp)
    .toFixed(places);
}

// Big writes a total without exponent and without trailing zeros; a zero never carries a sign.
const plain = (total: Big): string => (total.eq(0) ? '0' : total.toFixed());

/**
 * The processed kilograms' weighted score of shifts grouped by score, rounded half up; null
 * when no shift has a score or their kilograms add up to nothing.
 */
export function weightedScoreOf(kilogramsByScore: Readonly<Record<string, string>>): number | null {
  const groups = Object.entries(kilogramsByScore);
  const kilograms = sum(groups.map(([, weight]) => weight));
  if (groups.length === 0 || kilograms.eq(0)) return null;
  const points = groups.reduce(
    (total, [score, weight]) => total.plus(new Big(weight).times(score)),
    new Big(0),
  );
  return points.div(kilograms).round(0, Big.roundHalfUp).toNumber();
}

/** The twelve months of the records handed in (one year's), January first. */
export function monthTotalsOf(records: readonly ListedRecord[]): MonthTotals[] {
  const months = Array.from({ length: 12 }, () => ({
    shifts: 0,
    days: new Set<string>(),
    amounts: Object.fromEntries(amountNames.map((name) => [name, [] as string[]])) as Record<
      AmountName,
      string[]
    >,
    byScore: new Map<string, string[]>(),
    gaps: [] as string[],
    unreadable: [] as UnreadableRecord[],
  }));
  for (const record of records) {
    const month = months[Number(record.date.slice(5, 7)) - 1];
    if (month === undefined) continue;
    const fault = summaryFault(record.summary);
    if (fault !== null) {
      const { id, date, shift } = record;
      month.unreadable.push({ id, date, shift, reason: fault });
      continue;
    }
    const summary = record.summary as Record<string, unknown>;
    month.shifts += 1;
    month.days.add(record.date);
    for (const name of amountNames) {
      month.amounts[name].push(shown(summary[name], isKilograms(name) ? 3 : 2));
    }
    if (typeof summary.score === 'number') {
      const key = String(summary.score);
      month.byScore.set(key, [...(month.byScore.get(key) ?? []), shown(summary.inputKg, 3)]);
    }
    const gap = summary.yieldGap;
    if (gap !== undefined && gap !== null) month.gaps.push(shown(gap, 2));
  }
  return months.map(({ shifts, days, amounts, byScore, gaps, unreadable }) => {
    const totals = Object.fromEntries(
      amountNames.map((name) => [name, plain(sum(amounts[name]))]),
    ) as Record<AmountName, string>;
    const scores = [...byScore].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
    return {
      shifts,
      workedDays: days.size,
      ...totals,
      kilogramsByScore: Object.fromEntries(
        scores.map(([score, weights]) => [score, plain(sum(weights))]),
      ),
      yieldGap: plain(sum(gaps)),
      yieldGapShifts: gaps.length,
      unreadable,
    };
  });
}
