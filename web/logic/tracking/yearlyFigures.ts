/**
 * The yearly report's figures without the DOM: year sums, card texts, chart columns and table
 * texts for one measure. Money is an exact decimal throughout; a float only sizes a bar.
 */
import { toneOf, type FigureView } from '../figureView';
import { formatGapValue } from '../records/yieldGap';
import type { YearlyCard } from './yearlyReport.ids';
import Big from 'big.js';
import { formatMoney, formatNumber, formatPercent, missingValue, monthNames } from '../formats';
import type { MonthOfYear, MonthSums, PlantYear } from '../records/model';
import { sum } from '../records/exactSum';
import { allPlantsText } from './plantChoice';
import type { YearlyMeasure } from './selection';

/** What the report needs of one month, whichever source its shifts come from. */
export type MonthFacts = MonthSums;

/** The sums of each month handed in. */
export function monthFacts(months: readonly MonthOfYear[]): MonthFacts[] {
  return months.map((month) => month.sums);
}

/** The months summed; the year score is the plain mean of the month scores. */
export interface YearSums {
  readonly volumeKg: number;
  /** NaN when no month has a score. */
  readonly score: number;
  readonly shifts: number;
  readonly workedDays: number;
  readonly wholeKg: number;
  readonly backlessKg: number;
  readonly revenue: Big;
  readonly purchase: Big;
  readonly labor: Big;
  readonly overhead: Big;
  readonly profit: Big;
  readonly yieldGap: Big;
  readonly yieldGapShifts: number;
}

const sumOf = (values: readonly (string | number)[]): number => sum(values).toNumber();

/** Sums the months; the year score is the plain mean of the months that have one. */
export function yearSums(months: readonly MonthFacts[]): YearSums {
  const total = (pick: (month: MonthFacts) => number): number => sumOf(months.map(pick));
  const money = (pick: (month: MonthFacts) => Big): Big =>
    months.reduce((sum, month) => sum.plus(pick(month)), new Big(0));
  const scores = months.flatMap((month) => (month.score === null ? [] : [month.score]));
  return {
    volumeKg: total((month) => month.volumeKg),
    score: scores.length === 0 ? NaN : sumOf(scores) / scores.length,
    shifts: total((month) => month.shifts),
    workedDays: total((month) => month.workedDays),
    wholeKg: total((month) => month.wholeKg),
    backlessKg: total((month) => month.backlessKg),
    revenue: money((month) => month.finance.revenue),
    purchase: money((month) => month.finance.purchase),
    labor: money((month) => month.finance.labor),
    overhead: money((month) => month.finance.overhead),
    profit: money((month) => month.finance.profit),
    yieldGap: money((month) => month.yieldGap),
    yieldGapShifts: total((month) => month.yieldGapShifts),
  };
}

/** part ÷ whole (× scale), exact; NaN when the whole is zero, which the formats show as "—". */
function ratio(part: Big, whole: Big | number, scale = 1): Big | number {
  return new Big(whole).eq(0) ? NaN : part.times(scale).div(whole);
}

const tonnes = (kilograms: number): string =>
  `${formatNumber(new Big(kilograms).div(1000), 1)} ton`;
const wholeKilograms = (kilograms: number): string => `${formatNumber(kilograms)} kg`;

/** A card as shown: its full amount always, and the short form of a large money amount. */
export interface YearlyCardView extends FigureView {
  /** Null where the amount shows in full only. */
  readonly short?: string | null;
}

/** The year's cards; gross and markup, profit and margin read negative below zero. */
export function yearlyCardViews(sums: YearSums): Record<YearlyCard, YearlyCardView> {
  const gross = sums.revenue.minus(sums.purchase);
  const amount = (value: Big): YearlyCardView => ({
    text: formatMoney(value),
    short: shortMoney(value),
  });
  const grossTone = gross.lt(0) ? 'negative' : 'neutral';
  const profitTone = sums.profit.lt(0) ? 'negative' : 'neutral';
  return {
    processedKg: { text: tonnes(sums.volumeKg) },
    score: {
      text: Number.isNaN(sums.score) ? missingValue : `${formatNumber(sums.score, 1)} / 100`,
    },
    workedDays: { text: formatNumber(sums.workedDays) },
    shifts: { text: formatNumber(sums.shifts) },
    purchase: amount(sums.purchase),
    revenue: amount(sums.revenue),
    gross: { ...amount(gross), tone: grossTone },
    markup: { text: formatPercent(ratio(gross, sums.purchase, 100)), tone: grossTone },
    fixed: amount(sums.labor.plus(sums.overhead)),
    labor: { text: formatMoney(ratio(sums.labor, sums.volumeKg)) },
    overhead: { text: formatMoney(ratio(sums.overhead, sums.volumeKg)) },
    profit: { ...amount(sums.profit), tone: profitTone },
    margin: { text: formatPercent(ratio(sums.profit, sums.revenue, 100)), tone: profitTone },
    yieldGap: {
      text: sums.yieldGapShifts === 0 ? missingValue : formatGapValue(sums.yieldGap),
      short: sums.yieldGapShifts === 0 ? null : shortMoney(sums.yieldGap),
      tone: toneOf(sums.yieldGap),
    },
    yieldGapShifts: { text: `${formatNumber(sums.yieldGapShifts)} / ${formatNumber(sums.shifts)}` },
  };
}

/** Amounts from this size on have a short card form. */
export const shortFormThreshold = 1_000_000;

/**
 * The short card form of a money amount: one million lira or more (either sign) reads as
 * millions with two decimals and " mn TL" (38.990.600 → "38,99 mn TL"); smaller amounts have
 * none (null) and always show in full. The card shows it only when it is too narrow for the
 * full amount, which stays its hover text.
 */
export function shortMoney(value: Big | number): string | null {
  if (typeof value === 'number' && !Number.isFinite(value)) return null;
  const amount = new Big(value);
  if (amount.abs().lt(shortFormThreshold)) return null;
  return `${formatNumber(amount.div(1_000_000), 2)} mn TL`;
}

/** The texts and the compared value of one measure. */
export interface MeasureDefinition {
  readonly title: string;
  readonly description: string;
  readonly legend: string;
  readonly tableTitle: string;
  /** The compared value of a month; null for a month without one. */
  readonly value: (month: MonthFacts) => number | null;
  /** A month's value as the tooltip and the table read it. */
  readonly display: (month: MonthFacts) => string;
  /** The short text above a bar. */
  readonly label: (month: MonthFacts) => string;
}

const volumeDisplay = (month: MonthFacts): string => tonnes(month.volumeKg);
const scoreDisplay = (month: MonthFacts): string =>
  month.score === null ? missingValue : `${formatNumber(month.score)} puan`;

export const measureDefinitions: Readonly<Record<YearlyMeasure, MeasureDefinition>> = {
  volume: {
    title: 'Aylara Göre Üretim Hacmi',
    description: 'Toplam işlenen kilogramın yıl içindeki dağılımı.',
    legend: 'Hacim (ton)',
    tableTitle: '12 Aylık Hacim Karşılaştırması',
    value: (month) => (month.hasData ? month.volumeKg : null),
    display: volumeDisplay,
    label: volumeDisplay,
  },
  efficiency: {
    title: 'Aylara Göre Verimlilik',
    description: 'Aylık ortalama üretim puanı.',
    legend: 'Üretim puanı',
    tableTitle: '12 Aylık Verimlilik Karşılaştırması',
    value: (month) => month.score,
    display: scoreDisplay,
    label: scoreDisplay,
  },
  profit: {
    title: 'Aylara Göre Tahmini Net Kâr',
    description: 'Temsili finansal sonuçların aylık dağılımı.',
    legend: 'Net kâr (TL)',
    tableTitle: '12 Aylık Net Kâr Karşılaştırması',
    // Only the bar's height, never an amount shown, comes from this float.
    value: (month) => (month.hasData ? month.finance.profit.toNumber() : null),
    display: (month) => formatMoney(month.finance.profit),
    label: (month) => `${formatNumber(month.finance.profit.div(1000))} bin`,
  },
};

/** Smallest bar height in percent, so a small month never disappears beside the largest. */
export const barFloorPercent = 8;

/** A bar's height in percent of the column: value ÷ largest × 100, never below the floor. */
export function barHeightPercent(value: number, largest: number): number {
  if (!(largest > 0) || !Number.isFinite(value)) return barFloorPercent;
  return Math.max(barFloorPercent, (value / largest) * 100);
}

/** One column of the chart. */
export interface ChartColumn {
  readonly month: number;
  readonly tooltip: string;
  readonly heightPercent: number;
  readonly label: string;
  readonly shortMonth: string;
  /** 'zero' for a month without a value or with 0, 'negative' below zero. */
  readonly tone: 'positive' | 'negative' | 'zero';
}

/** The twelve chart columns of a measure, January first; bars scale to the largest amount. */
export function chartColumns(measure: YearlyMeasure, months: readonly MonthFacts[]): ChartColumn[] {
  const definition = measureDefinitions[measure];
  const values = months.map((month) => definition.value(month));
  const largest = Math.max(0, ...values.map((value) => Math.abs(value ?? 0)));
  return months.map((month, index) => {
    const name = monthNames[index] ?? '';
    const value = values[index] ?? null;
    const tone = value === null || value === 0 ? 'zero' : value < 0 ? 'negative' : 'positive';
    return {
      month: index,
      tooltip: `${name}: ${value === null ? missingValue : definition.display(month)}`,
      heightPercent: tone === 'zero' ? 0 : barHeightPercent(Math.abs(value ?? 0), largest),
      label: value === null ? '' : definition.label(month),
      shortMonth: name.slice(0, 3),
      tone,
    };
  });
}

/** The table of a measure as texts: heading, one row per month (name first) and totals. */
export interface YearTable {
  readonly title: string;
  readonly head: readonly string[];
  readonly rows: readonly (readonly string[])[];
  readonly totals: readonly string[];
}

/** Builds the comparison table of a measure from the months and their sums. */
export function yearTable(measure: YearlyMeasure, months: readonly MonthFacts[]): YearTable {
  const sums = yearSums(months);
  const nameOf = (month: number): string => monthNames[month] ?? '';
  const totalName = 'Yıl toplamı';
  const title = measureDefinitions[measure].tableTitle;
  if (measure === 'volume') {
    return {
      title,
      head: ['Ay', 'Vardiya', 'Çalışılan Gün', 'İri Piliç', 'Sırtsız Göğüs', 'Toplam Giriş'],
      rows: months.map((month, index) => [
        nameOf(index),
        formatNumber(month.shifts),
        formatNumber(month.workedDays),
        wholeKilograms(month.wholeKg),
        wholeKilograms(month.backlessKg),
        tonnes(month.volumeKg),
      ]),
      totals: [
        totalName,
        formatNumber(sums.shifts),
        formatNumber(sums.workedDays),
        wholeKilograms(sums.wholeKg),
        wholeKilograms(sums.backlessKg),
        tonnes(sums.volumeKg),
      ],
    };
  }
  if (measure === 'efficiency') {
    return {
      title,
      head: ['Ay', 'Vardiya', 'Çalışılan Gün', 'Toplam Giriş', 'Üretim Puanı'],
      rows: months.map((month, index) => [
        nameOf(index),
        formatNumber(month.shifts),
        formatNumber(month.workedDays),
        tonnes(month.volumeKg),
        month.score === null ? missingValue : `${formatNumber(month.score)} / 100`,
      ]),
      totals: [
        totalName,
        formatNumber(sums.shifts),
        formatNumber(sums.workedDays),
        tonnes(sums.volumeKg),
        Number.isNaN(sums.score) ? missingValue : `${formatNumber(sums.score, 1)} / 100`,
      ],
    };
  }
  return {
    title,
    head: [
      'Ay',
      'Toplam Giriş',
      'Tahmini Alış',
      'Tahmini Satış',
      'İşletme Gideri',
      'Net Kâr',
      'Net Marj',
    ],
    rows: months.map(({ volumeKg, finance }, index) => [
      nameOf(index),
      tonnes(volumeKg),
      formatMoney(finance.purchase),
      formatMoney(finance.revenue),
      formatMoney(finance.fixed),
      formatMoney(finance.profit),
      formatPercent(ratio(finance.profit, finance.revenue, 100)),
    ]),
    totals: [
      totalName,
      tonnes(sums.volumeKg),
      formatMoney(sums.purchase),
      formatMoney(sums.revenue),
      formatMoney(sums.labor.plus(sums.overhead)),
      formatMoney(sums.profit),
      formatPercent(ratio(sums.profit, sums.revenue, 100)),
    ],
  };
}

/** One plant's year, or every plant's, as a row of the plant table reads it, name first. */
function plantRow(name: string, sums: YearSums): string[] {
  return [
    name,
    formatNumber(sums.shifts),
    formatNumber(sums.workedDays),
    tonnes(sums.volumeKg),
    Number.isNaN(sums.score) ? missingValue : `${formatNumber(sums.score, 1)} / 100`,
    formatMoney(sums.purchase),
    formatMoney(sums.revenue),
    formatMoney(sums.profit),
    sums.yieldGapShifts === 0 ? missingValue : formatGapValue(sums.yieldGap),
  ];
}

/**
 * The year of each plant on the shared server, a row per plant in the order handed in, and of
 * every plant together ("Tüm tesisler", from `months`, the months of all of them) as its total.
 */
export function plantsYearTable(
  plants: readonly PlantYear[],
  months: readonly MonthFacts[],
): YearTable {
  return {
    title: 'Tesislere Göre Yıllık Sonuçlar',
    head: [
      'Tesis',
      'Vardiya',
      'Çalışılan Gün',
      'Toplam Giriş',
      'Üretim Puanı',
      'Tahmini Alış',
      'Tahmini Satış',
      'Net Kâr',
      'Verim Farkının Değeri',
    ],
    rows: plants.map(({ plant, months: own }) => plantRow(plant, yearSums(monthFacts(own)))),
    totals: plantRow(allPlantsText, yearSums(months)),
  };
}
