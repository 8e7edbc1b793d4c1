/**
 * A month's sums as the reports read them, from the host's totals of its saved shifts. The host
 * adds up; the page only weights the score and takes the differences it shows.
 */
import Big from 'big.js';
import type { MonthTotals } from '../host/commands';
import type { MonthListing, MonthSums } from './model';

/**
 * The processed kilograms' weighted score of shifts grouped by score, rounded half up; null
 * when no shift has a score or their kilograms add up to nothing.
 */
export function weightedScoreOf(kilogramsByScore: Readonly<Record<string, string>>): number | null {
  const groups = Object.entries(kilogramsByScore);
  const kilograms = groups.reduce((total, [, weight]) => total.plus(weight), new Big(0));
  if (groups.length === 0 || kilograms.eq(0)) return null;
  const points = groups.reduce(
    (total, [score, weight]) => total.plus(new Big(weight).times(score)),
    new Big(0),
  );
  return points.div(kilograms).round(0, Big.roundHalfUp).toNumber();
}

/** A month of saved shifts as the reports add it up: the host's sums of their stored results. */
export function savedMonthSums(totals: MonthTotals): MonthSums {
  return {
    volumeKg: Number(totals.inputKg),
    score: weightedScoreOf(totals.kilogramsByScore),
    finance: {
      revenue: new Big(totals.revenue),
      purchase: new Big(totals.purchase),
      gross: new Big(totals.revenue).minus(totals.purchase),
      labor: new Big(totals.labor),
      overhead: new Big(totals.expense).minus(totals.labor),
      fixed: new Big(totals.expense),
      profit: new Big(totals.profit),
    },
    shifts: totals.shifts,
    workedDays: totals.workedDays,
    wholeKg: Number(totals.wholeKg),
    backlessKg: Number(totals.backlessKg),
    hasData: totals.shifts > 0,
    sample: false,
    yieldGap: new Big(totals.yieldGap),
    yieldGapShifts: totals.yieldGapShifts,
  };
}

const noTotals: MonthTotals = {
  shifts: 0,
  workedDays: 0,
  inputKg: '0',
  wholeKg: '0',
  backlessKg: '0',
  purchase: '0',
  revenue: '0',
  labor: '0',
  expense: '0',
  profit: '0',
  kilogramsByScore: {},
  yieldGap: '0',
  yieldGapShifts: 0,
  unreadable: [],
};

/** A month holding no shift. */
export function emptyMonth(year: number, month: number): MonthListing {
  return {
    year,
    month,
    sample: false,
    complete: false,
    shifts: [],
    sums: savedMonthSums(noTotals),
    unreadable: [],
  };
}
