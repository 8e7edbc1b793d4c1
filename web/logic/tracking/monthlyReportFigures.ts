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
import { monthFinance } from './monthFinance';
import type { MonthlyFigure } from './monthlyReport.ids';
import { weightedScoreOf, type MonthTotals } from './monthTotals';
import type { ShiftEntry } from './recordBook';
import { shiftVerdict, shiftVerdictText, type ShiftStanding } from './shiftVerdict';
import { formatGapValue, sampleShiftGap, shiftEntryGap } from './yieldGap';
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

/** A sample shift's standing, by the sample year's own limits. */
function sampleStanding(score: number): ShiftStanding {
  if (score >= goodScore) return 'good';
  return score < attentionScore ? 'attention' : 'fair';
}

/** "İyi · 96" or "Normal · 85": a sample shift's "Durum". */
export function shiftStatus(score: number): string {
  return `${score >= goodScore ? 'İyi' : 'Normal'} · ${formatNumber(score, 0)}`;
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

function shiftRow(record: ProductionRecord): ShiftRow {
  return {
    gap: sampleShiftGap(record.inputKg).total,
    date: record.date,
    id: `sample:${record.date}`,
    dateText: formatLongDate(record.date),
    shift: record.shift,
    customer: sampleCustomer,
    crew: sampleCrew,
    input: formatWholeKg(record.inputKg),
    status: shiftStatus(record.score),
    standing: sampleStanding(record.score),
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

/** The figures of a 0-based month of the sample year; throws RangeError outside 0..11. */
export function monthlyReportFigures(month: number): MonthlyReportFigures {
  const summary = monthSummary(month);
  const finance = monthFinance(month);
  const monthRecords = recordsOfMonth(month);
  const shifts = monthRecords.length;
  const kilograms = summary.volume * 1000;
  const wholeKg = monthRecords.reduce((sum, record) => sum + record.wholeKg, 0);
  // A complete sample year has no days left in any month.
  const remainingDays = 0;
  const rows = monthRecords.map(shiftRow);
  const good = rows.filter((row) => row.standing === 'good').length;
  const attention = rows.filter((row) => row.standing === 'attention').length;
  const gap = gapOfMonth(rows);

  return {
    fieldValue: monthFieldValue(month),
    figures: monthViews(
      {
        title: `${monthNames[month] ?? ''} ${sampleYear}`,
        calendarDays: formatNumber(daysInMonth(month), 0),
        workedDays: formatNumber(shifts, 0),
        remainingDays: formatNumber(remainingDays, 0),
        processedKg: formatTonnes(summary.volume),
        score: `${formatNumber(summary.score, 0)} / 100`,
        goodDays: formatNumber(good, 0),
        attentionDays: formatNumber(attention, 0),
        shifts: formatNumber(shifts, 0),
        wholeKg: formatWholeKg(wholeKg),
        backlessKg: formatWholeKg(roundHalfUp(kilograms) - wholeKg),
        totalKg: formatWholeKg(kilograms),
        purchase: formatMoney(finance.purchase),
        revenue: formatMoney(finance.revenue),
        gross: formatMoney(finance.gross),
        markup: formatPercent((finance.gross / finance.purchase) * 100),
        fixed: formatMoney(finance.fixed),
        labor: formatMoney(finance.labor / kilograms),
        overhead: formatMoney(finance.fixed / kilograms),
        profit: formatMoney(finance.profit),
        margin: formatPercent((finance.profit / finance.revenue) * 100),
        yieldGap: formatGapValue(gap.total),
      },
      'neutral',
      'neutral',
      toneOf(gap.total),
    ),
    rows,
    worstShift: gap.worst,
    sample: true,
    attentionShifts: shiftsOfStanding(rows, 'attention'),
  };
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
 * The figures of a month of saved shifts: sums of what each shift stored when it was saved (and
 * its purchase corrections), so later changes of the standards never move them. `gaps` holds the
 * yield gap values of shifts whose summary predates them, valued from their payload.
 */
export function savedMonthFigures(
  year: number,
  month: number,
  entries: readonly ShiftEntry[],
  totals: MonthTotals,
  today: string,
  gaps: ReadonlyMap<string, Big | null> = new Map(),
): MonthlyReportFigures {
  const kilograms = new Big(totals.inputKg);
  const purchase = new Big(totals.purchase);
  const revenue = new Big(totals.revenue);
  const labor = new Big(totals.labor);
  const fixed = new Big(totals.expense);
  const profit = new Big(totals.profit);
  const gross = revenue.minus(purchase);
  const perKg = (amount: Big): Big | number => (kilograms.eq(0) ? NaN : amount.div(kilograms));
  const score = weightedScoreOf(totals.kilogramsByScore);
  const rows = entries.map((entry): ShiftRow => ({
    date: entry.date,
    id: entry.id,
    dateText: formatLongDate(entry.date),
    shift: entry.shift,
    customer: entry.customer === '' ? missingValue : entry.customer,
    crew: entry.crew === '' ? missingValue : entry.crew,
    input: formatWholeKg(entry.inputKg),
    status: shiftVerdictText(entry.score),
    standing: shiftVerdict(entry.score).standing,
    gap: shiftEntryGap(entry, gaps),
  }));
  const good = rows.filter((row) => row.standing === 'good').length;
  const attention = rows.filter((row) => row.standing === 'attention').length;
  const gap = gapOfMonth(rows);

  return {
    fieldValue: `${String(year).padStart(4, '0')}-${String(month + 1).padStart(2, '0')}`,
    figures: monthViews(
      {
        title: `${monthNames[month] ?? ''} ${year}`,
        calendarDays: formatNumber(daysInMonth(month, year), 0),
        workedDays: formatNumber(totals.workedDays, 0),
        remainingDays: formatNumber(remainingDays(year, month, today), 0),
        processedKg: formatTonnes(kilograms.div(1000).toNumber()),
        score: score === null ? missingValue : `${formatNumber(score, 0)} / 100`,
        goodDays: formatNumber(good, 0),
        attentionDays: formatNumber(attention, 0),
        shifts: formatNumber(totals.shifts, 0),
        wholeKg: formatWholeKg(Number(totals.wholeKg)),
        backlessKg: formatWholeKg(Number(totals.backlessKg)),
        totalKg: formatWholeKg(kilograms.toNumber()),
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
    sample: false,
    attentionShifts: shiftsOfStanding(rows, 'attention'),
  };
}
