/**
 * The sample year as a record source: 2025's weekday shifts built in memory from the month
 * table, answering in the shapes the host's records do, with the published figures: the
 * month table's volume, score and finance, the labels "İyi · 96" and "Normal · 85", and each
 * shift's yield gap at the initial prices. Nothing of it is ever stored.
 */
import Big from 'big.js';
import { formatNumber, roundedMoney } from '../formats';
import { sum } from './exactSum';
import type { ListedShift, MonthListing, MonthOfYear, MonthSums } from './model';
import { monthFinance } from './monthFinance';
import { monthTable, recordsOfMonth, sampleYear, type ProductionRecord } from './sampleYear';
import type { ShiftStanding } from './shiftVerdict';
import type { RecordSource } from './source';
import { sampleShiftGap } from './yieldGap';
import { emptyMonth } from './monthSums';

/** A sample shift scoring this or more counts as good. */
export const goodScore = 90;
/** A sample shift scoring below this needs attention. */
export const attentionScore = 80;

/** Fixed texts the sample shifts show for customer and crew. */
export const sampleCustomer = 'Örnek Bayi';
export const sampleCrew = 'Örnek Ekip';

/** "İyi · 96" or "Normal · 85": a sample shift's "Durum". */
export function shiftStatus(score: number): string {
  return `${score >= goodScore ? 'İyi' : 'Normal'} · ${formatNumber(score, 0)}`;
}

function sampleStanding(score: number): ShiftStanding {
  if (score >= goodScore) return 'good';
  return score < attentionScore ? 'attention' : 'fair';
}

function listedShift(record: ProductionRecord): ListedShift {
  return {
    id: `sample:${record.date}`,
    date: record.date,
    shift: record.shift,
    sample: true,
    inputKg: String(record.inputKg),
    wholeKg: String(record.wholeKg),
    backlessKg: String(record.backlessKg),
    score: record.score,
    customer: '',
    crew: '',
    customerShown: sampleCustomer,
    crewShown: sampleCrew,
    finance: null,
    verdict: { text: shiftStatus(record.score), standing: sampleStanding(record.score) },
    gap: sampleShiftGap(record.inputKg).total,
  };
}

function monthSums(month: number, shifts: readonly ListedShift[]): MonthSums {
  const summary = monthTable[month] ?? { volume: 0, score: 0, profit: 0 };
  const volumeKg = Math.round(summary.volume * 1000);
  const wholeKg = shifts.reduce((total, shift) => total + Number(shift.wholeKg), 0);
  // Each shift's value as its row shows it, so the month adds up to what its rows show.
  const gaps = shifts.flatMap((shift) =>
    shift.gap === null ? [] : [roundedMoney(shift.gap).toFixed()],
  );
  const finance = monthFinance(month);
  return {
    volumeKg,
    score: summary.score,
    finance: {
      revenue: new Big(finance.revenue),
      purchase: new Big(finance.purchase),
      gross: new Big(finance.gross),
      labor: new Big(finance.labor),
      overhead: new Big(finance.overhead),
      fixed: new Big(finance.fixed),
      profit: new Big(finance.profit),
    },
    shifts: shifts.length,
    workedDays: shifts.length,
    wholeKg,
    backlessKg: volumeKg - wholeKg,
    hasData: true,
    sample: true,
    yieldGap: sum(gaps),
    yieldGapShifts: gaps.length,
  };
}

const months: readonly MonthListing[] = monthTable.map((_, month) => {
  const shifts = recordsOfMonth(month).map(listedShift);
  return {
    year: sampleYear,
    month,
    sample: true,
    complete: true,
    shifts,
    sums: monthSums(month, shifts),
    unreadable: [],
  };
});

/** A 0-based month of the sample year as listed; throws RangeError outside 0..11. */
export function sampleMonth(month: number): MonthListing {
  const listing = months[month];
  if (listing === undefined) throw new RangeError(`No sample month ${month}`);
  return listing;
}

/** The twelve months of the sample year, January first. */
export function sampleYearMonths(): MonthOfYear[] {
  return [...months];
}

const notStored = (): never => {
  throw new Error('Örnek kayıtlar değiştirilemez.');
};

/** The sample year; any other year holds nothing. */
export const sampleSource: RecordSource = {
  years: () => Promise.resolve([sampleYear]),
  month: (year, month) =>
    Promise.resolve(year === sampleYear ? sampleMonth(month) : emptyMonth(year, month)),
  year: (year) => Promise.resolve(year === sampleYear ? sampleYearMonths() : []),
  record: () => Promise.resolve(null),
  save: () => Promise.resolve(notStored()),
  correctPurchase: () => Promise.resolve(notStored()),
  remove: () => Promise.resolve(false),
};
