/**
 * What a year report adds up for each month of saved shifts. The host answers it from its own
 * records (`records_month_totals`); a page without the host computes it here by the same rules,
 * and both are checked against one shared table of cases.
 */
import Big from 'big.js';
import { isDecimalText, sum } from './exactSum';
import type { ListedRecord } from './savedRecordStore';

/** One month's sums, every amount an exact decimal text. */
export interface MonthTotals {
  readonly shifts: number;
  readonly workedDays: number;
  readonly inputKg: string;
  readonly wholeKg: string;
  readonly backlessKg: string;
  readonly purchase: string;
  readonly revenue: string;
  readonly labor: string;
  readonly expense: string;
  readonly profit: string;
  /** Each score that occurs → the processed kilograms of its shifts. */
  readonly kilogramsByScore: Readonly<Record<string, string>>;
  /** The sum of the shifts' "Verim farkının değeri" that have one, TL. */
  readonly yieldGap: string;
  /** How many shifts that sum holds: shifts without a value (or saved before it was kept) add nothing. */
  readonly yieldGapShifts: number;
}

const amountNames = [
  'inputKg',
  'wholeKg',
  'backlessKg',
  'purchase',
  'revenue',
  'labor',
  'expense',
  'profit',
] as const;
type AmountName = (typeof amountNames)[number];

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
  }));
  for (const record of records) {
    const summary = record.summary as Record<string, unknown>;
    const month = months[Number(record.date.slice(5, 7)) - 1];
    if (month === undefined) continue;
    const where = `${record.date} ${record.shift}`;
    const amount = (name: AmountName): string => {
      const value = summary[name];
      const text = typeof value === 'number' ? String(value) : value;
      if (typeof text !== 'string') {
        throw new Error(`Kayıtlı vardiyanın özetinde "${name}" okunamadı (${where})`);
      }
      if (!isDecimalText(text)) {
        throw new Error(`Kayıtlı vardiyanın özetinde "${name}" bir sayı değil (${where})`);
      }
      return text;
    };
    month.shifts += 1;
    month.days.add(record.date);
    for (const name of amountNames) month.amounts[name].push(amount(name));
    if (typeof summary.score === 'number') {
      const key = String(summary.score);
      month.byScore.set(key, [...(month.byScore.get(key) ?? []), amount('inputKg')]);
    }
    const gap = summary.yieldGap;
    if (typeof gap === 'string' && isDecimalText(gap)) month.gaps.push(gap);
  }
  return months.map(({ shifts, days, amounts, byScore, gaps }) => {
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
    };
  });
}
