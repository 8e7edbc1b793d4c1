import { formatLongDate, formatMoney, formatNumber, formatPercent, monthNames } from '../formats';
import { monthFinance } from './monthFinance';
import {
  daysInMonth,
  monthSummary,
  recordsOfMonth,
  roundHalfUp,
  sampleYear,
  type ProductionRecord,
} from './sampleYear';

/** A shift scoring this or more counts as good. */
export const goodScore = 90;
/** A shift scoring below this needs attention. */
export const attentionScore = 80;

/** Fixed texts the sample records show for customer and crew. */
export const sampleCustomer = 'Örnek Bayi';
export const sampleCrew = 'Örnek Ekip';

/** One row of the shift table, as text ready for the page. */
export interface ShiftRow {
  /** The record's yyyy-mm-dd date, carried by the row to open that day. */
  readonly date: string;
  readonly dateText: string;
  readonly shift: string;
  readonly customer: string;
  readonly crew: string;
  readonly input: string;
  readonly status: string;
  readonly good: boolean;
}

/** Everything the monthly view shows for one month: figure texts keyed by element id, and rows. */
export interface MonthlyReportFigures {
  /** The month field's value, yyyy-mm. */
  readonly fieldValue: string;
  readonly texts: Readonly<Record<string, string>>;
  readonly rows: readonly ShiftRow[];
}

/** "N kg": whole kilograms. */
export function formatWholeKg(kilograms: number): string {
  return `${formatNumber(kilograms, 0)} kg`;
}

/** "N ton": tonnes with one decimal. */
export function formatTonnes(tonnes: number): string {
  return `${formatNumber(tonnes, 1)} ton`;
}

/** The month field's yyyy-mm value of a 0-based month of the sample year. */
export function monthFieldValue(month: number): string {
  return `${sampleYear}-${String(month + 1).padStart(2, '0')}`;
}

/**
 * The 0-based month a typed yyyy-mm value names, or null when it is not a month of the sample
 * year (another year, an emptied field, a malformed text), so the caller keeps the shown month.
 */
export function parseMonthField(value: string): number | null {
  const [yearText, monthText, ...rest] = value.split('-');
  if (rest.length > 0 || yearText === undefined || monthText === undefined) return null;
  if (!/^\d{4}$/.test(yearText) || !/^\d{1,2}$/.test(monthText)) return null;
  const monthNumber = Number(monthText);
  if (Number(yearText) !== sampleYear || monthNumber < 1 || monthNumber > 12) return null;
  return monthNumber - 1;
}

/** "İyi · 96" or "Normal · 85". */
export function shiftStatus(score: number): string {
  return `${score >= goodScore ? 'İyi' : 'Normal'} · ${formatNumber(score, 0)}`;
}

function shiftRow(record: ProductionRecord): ShiftRow {
  return {
    date: record.date,
    dateText: formatLongDate(record.date),
    shift: record.shift,
    customer: sampleCustomer,
    crew: sampleCrew,
    input: formatWholeKg(record.inputKg),
    status: shiftStatus(record.score),
    good: record.score >= goodScore,
  };
}

/** The figures of a 0-based month of the sample year; throws RangeError outside 0..11. */
export function monthlyReportFigures(month: number): MonthlyReportFigures {
  const summary = monthSummary(month);
  const finance = monthFinance(month);
  const monthRecords = recordsOfMonth(month);
  const shifts = monthRecords.length;
  const kilograms = summary.volume * 1000;
  const wholeKg = monthRecords.reduce((sum, record) => sum + record.wholeKg, 0);
  const good = monthRecords.filter((record) => record.score >= goodScore).length;
  const attention = monthRecords.filter((record) => record.score < attentionScore).length;
  // A complete sample year has no days left in any month.
  const remainingDays = 0;

  return {
    fieldValue: monthFieldValue(month),
    texts: {
      monthlyResultTitle: `${monthNames[month] ?? ''} ${sampleYear}`,
      monthlyCalendarDays: formatNumber(daysInMonth(month), 0),
      monthlyWorkedDays: formatNumber(shifts, 0),
      monthlyRemainingDays: formatNumber(remainingDays, 0),
      monthlyProcessedKg: formatTonnes(summary.volume),
      monthlyProductionScore: `${formatNumber(summary.score, 0)} / 100`,
      monthlyGoodDays: formatNumber(good, 0),
      monthlyAttentionDays: formatNumber(attention, 0),
      trackedOperationShifts: formatNumber(shifts, 0),
      trackedOperationWholeKg: formatWholeKg(wholeKg),
      trackedOperationBacklessKg: formatWholeKg(roundHalfUp(kilograms) - wholeKg),
      trackedOperationTotalKg: formatWholeKg(kilograms),
      trackedOperationPurchase: formatMoney(finance.purchase),
      trackedOperationRevenue: formatMoney(finance.revenue),
      trackedOperationGross: formatMoney(finance.gross),
      trackedOperationMarkup: formatPercent((finance.gross / finance.purchase) * 100),
      trackedOperationFixed: formatMoney(finance.fixed),
      trackedOperationLabor: formatMoney(finance.labor / kilograms),
      trackedOperationOverhead: formatMoney(finance.fixed / kilograms),
      trackedOperationProfit: formatMoney(finance.profit),
      trackedOperationMargin: formatPercent((finance.profit / finance.revenue) * 100),
    },
    rows: monthRecords.map(shiftRow),
  };
}
