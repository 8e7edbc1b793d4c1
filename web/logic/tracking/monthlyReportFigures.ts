import Big from 'big.js';
import {
  formatLongDate,
  formatMoney,
  formatNumber,
  formatPercent,
  missingValue,
  monthNames,
  roundedMoney,
} from '../formats';
import { toneOf, type FigureView, type Tone } from '../figureView';
import type { ListedShift, MonthListing } from '../records/model';
import type { ShiftStanding } from '../records/shiftVerdict';
import { daysInMonth, sampleYear } from '../records/sampleYear';
import { formatGapValue } from '../records/yieldGap';
import type { MonthlyFigure } from './monthlyReport.ids';

/** One row of the shift table, as text ready for the page. */
export interface ShiftRow {
  /** The record's yyyy-mm-dd date, carried by the row to open that day. */
  readonly date: string;
  /** The record's identity, so the row opens that very shift of the day. */
  readonly id: string;
  readonly dateText: string;
  readonly shift: string;
  readonly customer: string;
  readonly crew: string;
  readonly input: string;
  readonly status: string;
  /** Which of the summary's shift counts takes the row: "İyi Vardiya", "Kontrol Gereken Vardiya" or neither. */
  readonly standing: ShiftStanding;
  /** "Verim farkının değeri" of the shift, TL; null when it has none. */
  readonly gap: Big | null;
  /** The plant the shift belongs to, where the shifts live on a shared server. */
  readonly plant?: string;
  /** Kept on this computer until the shared server can be reached. */
  readonly waiting: boolean;
}

/** Everything the monthly view shows for one month: its figures, and rows. */
export interface MonthlyReportFigures {
  /** The month field's value, yyyy-mm. */
  readonly fieldValue: string;
  /** Gross, markup, profit and margin carry a tone: below zero they read negative. */
  readonly figures: Readonly<Record<MonthlyFigure, FigureView>>;
  readonly rows: readonly ShiftRow[];
  /**
   * The shift whose yield gap is worth least: the one that lost the most money, or, in a month
   * where none lost, the one that gained the least; null when no shift has a value.
   */
  readonly worstShift: ShiftRow | null;
  /** Whether the month shows sample shifts. */
  readonly sample: boolean;
  /** The shifts "Kontrol Gereken Vardiya" counts, named; empty when it counts none. */
  readonly attentionShifts: string;
}

/** Shifts named in a line under a count before the rest are only counted. */
const namedShiftsShown = 3;

/** "2 Kasım · Akşam, 20 Kasım · Gündüz ve 2 vardiya daha": the rows of `standing`, in table order. */
export function shiftsOfStanding(rows: readonly ShiftRow[], standing: ShiftStanding): string {
  const counted = rows.filter((row) => row.standing === standing);
  // The month's title already holds the year.
  const names = counted
    .slice(0, namedShiftsShown)
    .map((row) => `${row.dateText.replace(/ \d{4}$/, '')} · ${row.shift}`);
  const more = counted.length - names.length;
  return more > 0
    ? `${names.join(', ')} ve ${formatNumber(more, 0)} vardiya daha`
    : names.join(', ');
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

/**
 * The month's yield gap in lira and the shift that lost the most, over rows in table order. The
 * total adds each row as it shows (to the kuruş), so an exported column sums to it exactly.
 */
function gapOfMonth(rows: readonly ShiftRow[]): { total: Big | null; worst: ShiftRow | null } {
  let total: Big | null = null;
  let worst: ShiftRow | null = null;
  for (const row of rows) {
    if (row.gap === null) continue;
    total = (total ?? new Big(0)).plus(roundedMoney(row.gap));
    // Ties go to the earlier shift.
    if (worst?.gap == null || row.gap.lt(worst.gap)) worst = row;
  }
  return { total, worst };
}

function shiftRow(shift: ListedShift): ShiftRow {
  return {
    date: shift.date,
    id: shift.id,
    dateText: formatLongDate(shift.date),
    shift: shift.shift,
    customer: shift.customerShown,
    crew: shift.crewShown,
    input: formatWholeKg(Number(shift.inputKg)),
    status: shift.verdict.text,
    standing: shift.verdict.standing,
    gap: shift.gap,
    ...(shift.plant === undefined ? {} : { plant: shift.plant }),
    waiting: shift.waiting === true,
  };
}

/** The figures as shown: gross and markup take `grossTone`, profit and margin `profitTone`. */
function monthViews(
  texts: Readonly<Record<MonthlyFigure, string>>,
  grossTone: Tone,
  profitTone: Tone,
  gapTone: Tone,
): Record<MonthlyFigure, FigureView> {
  const tones: Partial<Record<MonthlyFigure, Tone>> = {
    gross: grossTone,
    markup: grossTone,
    profit: profitTone,
    margin: profitTone,
    yieldGap: gapTone,
  };
  const entries = Object.entries(texts) as [MonthlyFigure, string][];
  return Object.fromEntries(
    entries.map(([name, text]) => {
      const tone = tones[name];
      return [name, tone === undefined ? { text } : { text, tone }];
    }),
  ) as Record<MonthlyFigure, FigureView>;
}

/** part ÷ whole × 100, or NaN (shown as "—") when the whole is zero. */
function percent(part: Big, whole: Big): Big | number {
  return whole.eq(0) ? NaN : part.times(100).div(whole);
}

/**
 * Days of a month still to come on `today` (yyyy-mm-dd): none in a month that is over, the days
 * after today in the current month, every day in a month that has not begun.
 */
export function remainingDays(year: number, month: number, today: string): number {
  const monthText = `${String(year).padStart(4, '0')}-${String(month + 1).padStart(2, '0')}`;
  const todayMonth = today.slice(0, 7);
  const days = daysInMonth(month, year);
  if (monthText < todayMonth) return 0;
  if (monthText > todayMonth) return days;
  return days - Number(today.slice(8, 10));
}

/**
 * The figures of a month as listed: the sums its source gives (a saved shift's are what it
 * stored when saved, with its purchase corrections, so later changes of the standards never
 * move them) and one row per shift.
 */
export function monthlyReportFigures(listing: MonthListing, today: string): MonthlyReportFigures {
  const { year, month, sums } = listing;
  const { purchase, revenue, gross, labor, fixed, profit } = sums.finance;
  const kilograms = new Big(sums.volumeKg);
  const perKg = (amount: Big): Big | number => (kilograms.eq(0) ? NaN : amount.div(kilograms));
  const rows = listing.shifts.map(shiftRow);
  const good = rows.filter((row) => row.standing === 'good').length;
  const attention = rows.filter((row) => row.standing === 'attention').length;
  const gap = gapOfMonth(rows);

  return {
    fieldValue: `${String(year).padStart(4, '0')}-${String(month + 1).padStart(2, '0')}`,
    figures: monthViews(
      {
        title: `${monthNames[month] ?? ''} ${year}`,
        calendarDays: formatNumber(daysInMonth(month, year), 0),
        workedDays: formatNumber(sums.workedDays, 0),
        remainingDays: formatNumber(listing.complete ? 0 : remainingDays(year, month, today), 0),
        processedKg: formatTonnes(kilograms.div(1000).toNumber()),
        score: sums.score === null ? missingValue : `${formatNumber(sums.score, 0)} / 100`,
        goodDays: formatNumber(good, 0),
        attentionDays: formatNumber(attention, 0),
        shifts: formatNumber(sums.shifts, 0),
        wholeKg: formatWholeKg(sums.wholeKg),
        backlessKg: formatWholeKg(sums.backlessKg),
        totalKg: formatWholeKg(sums.volumeKg),
        purchase: formatMoney(purchase),
        revenue: formatMoney(revenue),
        gross: formatMoney(gross),
        markup: formatPercent(percent(gross, purchase)),
        fixed: formatMoney(fixed),
        labor: formatMoney(perKg(labor)),
        overhead: formatMoney(perKg(fixed)),
        profit: formatMoney(profit),
        margin: formatPercent(percent(profit, revenue)),
        yieldGap: formatGapValue(gap.total),
      },
      gross.lt(0) ? 'negative' : 'neutral',
      profit.lt(0) ? 'negative' : 'neutral',
      toneOf(gap.total),
    ),
    rows,
    worstShift: gap.worst,
    sample: listing.sample,
    attentionShifts: shiftsOfStanding(rows, 'attention'),
  };
}
