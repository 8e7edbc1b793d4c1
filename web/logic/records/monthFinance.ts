import { monthSummary, roundHalfUp, type MonthSummary } from './sampleYear';

/** Estimated finance of one month, every field in whole Turkish lira. */
export interface MonthFinance {
  /** Estimated sales. */
  readonly revenue: number;
  /** Estimated raw material purchase. */
  readonly purchase: number;
  /** Revenue less purchase. */
  readonly gross: number;
  /** Labour cost. */
  readonly labor: number;
  /** Operating expenses other than labour. */
  readonly overhead: number;
  /** The month's operating expense, labour included. */
  readonly fixed: number;
  /** The month's estimated operating profit. */
  readonly profit: number;
}

/** Sales per processed kilogram, TL. */
export const revenuePerKg = 220;
/** Share of the revenue spent on raw material. */
export const purchaseShare = 0.74;
/** Labour per processed kilogram, TL. */
export const laborPerKg = 8;

/**
 * The finance a month summary implies. The expense is what the gross profit leaves after the
 * month's profit, so the model always reproduces the table's profit exactly.
 */
export function financeOfSummary(summary: MonthSummary): MonthFinance {
  const kilograms = summary.volume * 1000;
  const revenue = roundHalfUp(kilograms * revenuePerKg);
  const purchase = roundHalfUp(revenue * purchaseShare);
  const gross = revenue - purchase;
  const labor = roundHalfUp(kilograms * laborPerKg);
  const overhead = gross - labor - summary.profit;
  return {
    revenue,
    purchase,
    gross,
    labor,
    overhead,
    fixed: labor + overhead,
    profit: summary.profit,
  };
}

/** The finance of a 0-based month of the sample year; throws RangeError outside 0..11. */
export function monthFinance(month: number): MonthFinance {
  return financeOfSummary(monthSummary(month));
}
