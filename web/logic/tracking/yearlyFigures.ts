/**
 * The yearly report's figures without the DOM: year sums, card texts, chart columns and table
 * texts for one measure. Money stays in whole lira until a ratio is formatted.
 */
import Big from 'big.js';
import { formatMoney, formatNumber, formatPercent, monthNames } from '../formats';
import { monthFinance, type MonthFinance } from './monthFinance';
import { monthTable, recordsOfMonth, type MonthSummary } from './sampleYear';
import type { YearlyMeasure } from './selection';

/** What the report needs of one month: its summary, its finance and its records' sums. */
export interface MonthFacts {
  readonly summary: MonthSummary;
  readonly finance: MonthFinance;
  /** Number of records, which is both worked days and shifts. */
  readonly shifts: number;
  /** Sum of the records' large chicken kilograms. */
  readonly wholeKg: number;
}

/** The twelve months summed; `volumeKg` is whole kilograms, so V × 1000 never drifts. */
export interface YearSums {
  readonly volumeKg: number;
  readonly score: number;
  readonly shifts: number;
  readonly wholeKg: number;
  readonly revenue: number;
  readonly purchase: number;
  readonly labor: number;
  readonly overhead: number;
  readonly profit: number;
}

/** Whole kilograms of a month volume given in tonnes with one decimal. */
function kilogramsOf(volume: number): number {
  return Math.round(volume * 1000);
}

/** The twelve months of the sample year with their finance and record sums. */
export function sampleYearMonths(): MonthFacts[] {
  return monthTable.map((summary, month) => {
    const monthRecords = recordsOfMonth(month);
    return {
      summary,
      finance: monthFinance(month),
      shifts: monthRecords.length,
      wholeKg: monthRecords.reduce((sum, record) => sum + record.wholeKg, 0),
    };
  });
}

/** Sums the months; the year score is the plain mean of the month scores. */
export function yearSums(months: readonly MonthFacts[]): YearSums {
  const total = (pick: (month: MonthFacts) => number): number =>
    months.reduce((sum, month) => sum + pick(month), 0);
  return {
    volumeKg: total((month) => kilogramsOf(month.summary.volume)),
    score: months.length === 0 ? 0 : total((month) => month.summary.score) / months.length,
    shifts: total((month) => month.shifts),
    wholeKg: total((month) => month.wholeKg),
    revenue: total((month) => month.finance.revenue),
    purchase: total((month) => month.finance.purchase),
    labor: total((month) => month.finance.labor),
    overhead: total((month) => month.finance.overhead),
    profit: total((month) => month.summary.profit),
  };
}

/** part ÷ whole (× scale), exact; NaN when the whole is zero, which the formats show as "—". */
function ratio(part: number, whole: number, scale = 1): Big | number {
  return whole === 0 ? NaN : new Big(part).times(scale).div(whole);
}

const tonnes = (kilograms: number): string =>
  `${formatNumber(new Big(kilograms).div(1000), 1)} ton`;
const wholeKilograms = (kilograms: number): string => `${formatNumber(kilograms)} kg`;

/** Card element id → its text: the full amounts, always. */
export function cardTexts(sums: YearSums): Record<string, string> {
  const gross = sums.revenue - sums.purchase;
  return {
    yearlyProcessedKg: tonnes(sums.volumeKg),
    yearlyScore: `${formatNumber(sums.score, 1)} / 100`,
    yearlyWorkedDays: formatNumber(sums.shifts),
    yearlyShifts: formatNumber(sums.shifts),
    yearlyPurchase: formatMoney(sums.purchase),
    yearlyRevenue: formatMoney(sums.revenue),
    yearlyGross: formatMoney(gross),
    yearlyMarkup: formatPercent(ratio(gross, sums.purchase, 100)),
    yearlyFixed: formatMoney(sums.labor + sums.overhead),
    yearlyLabor: formatMoney(ratio(sums.labor, sums.volumeKg)),
    yearlyOverhead: formatMoney(ratio(sums.overhead, sums.volumeKg)),
    yearlyProfit: formatMoney(sums.profit),
    yearlyMargin: formatPercent(ratio(sums.profit, sums.revenue, 100)),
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
export function shortMoney(value: number): string | null {
  if (!Number.isFinite(value) || Math.abs(value) < shortFormThreshold) return null;
  return `${formatNumber(new Big(value).div(1_000_000), 2)} mn TL`;
}

/** The texts and the compared field of one measure. */
export interface MeasureDefinition {
  readonly key: keyof MonthSummary;
  readonly title: string;
  readonly description: string;
  readonly legend: string;
  readonly tableTitle: string;
  /** A month's value as the tooltip and the table read it. */
  readonly display: (summary: MonthSummary) => string;
  /** The short text above a bar. */
  readonly label: (summary: MonthSummary) => string;
}

const volumeDisplay = (summary: MonthSummary): string => `${formatNumber(summary.volume, 1)} ton`;
const scoreDisplay = (summary: MonthSummary): string => `${formatNumber(summary.score)} puan`;

export const measureDefinitions: Readonly<Record<YearlyMeasure, MeasureDefinition>> = {
  volume: {
    key: 'volume',
    title: 'Aylara Göre Üretim Hacmi',
    description: 'Toplam işlenen kilogramın yıl içindeki dağılımı.',
    legend: 'Hacim (ton)',
    tableTitle: '12 Aylık Hacim Karşılaştırması',
    display: volumeDisplay,
    label: volumeDisplay,
  },
  efficiency: {
    key: 'score',
    title: 'Aylara Göre Verimlilik',
    description: 'Aylık ortalama üretim puanı.',
    legend: 'Üretim puanı',
    tableTitle: '12 Aylık Verimlilik Karşılaştırması',
    display: scoreDisplay,
    label: scoreDisplay,
  },
  profit: {
    key: 'profit',
    title: 'Aylara Göre Tahmini Net Kâr',
    description: 'Temsili finansal sonuçların aylık dağılımı.',
    legend: 'Net kâr (TL)',
    tableTitle: '12 Aylık Net Kâr Karşılaştırması',
    display: (summary) => formatMoney(summary.profit),
    label: (summary) => `${formatNumber(new Big(summary.profit).div(1000))} bin`,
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
}

/** The twelve chart columns of a measure, January first. */
export function chartColumns(
  measure: YearlyMeasure,
  summaries: readonly MonthSummary[],
): ChartColumn[] {
  const definition = measureDefinitions[measure];
  const largest = Math.max(...summaries.map((summary) => summary[definition.key]));
  return summaries.map((summary, month) => {
    const name = monthNames[month] ?? '';
    return {
      month,
      tooltip: `${name}: ${definition.display(summary)}`,
      heightPercent: barHeightPercent(summary[definition.key], largest),
      label: definition.label(summary),
      shortMonth: name.slice(0, 3),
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
      rows: months.map((month, index) => {
        const kilograms = kilogramsOf(month.summary.volume);
        return [
          nameOf(index),
          formatNumber(month.shifts),
          formatNumber(month.shifts),
          wholeKilograms(month.wholeKg),
          wholeKilograms(kilograms - month.wholeKg),
          tonnes(kilograms),
        ];
      }),
      totals: [
        totalName,
        formatNumber(sums.shifts),
        formatNumber(sums.shifts),
        wholeKilograms(sums.wholeKg),
        wholeKilograms(sums.volumeKg - sums.wholeKg),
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
        formatNumber(month.shifts),
        tonnes(kilogramsOf(month.summary.volume)),
        `${formatNumber(month.summary.score)} / 100`,
      ]),
      totals: [
        totalName,
        formatNumber(sums.shifts),
        formatNumber(sums.shifts),
        tonnes(sums.volumeKg),
        `${formatNumber(sums.score, 1)} / 100`,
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
    rows: months.map(({ summary, finance }, index) => [
      nameOf(index),
      tonnes(kilogramsOf(summary.volume)),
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
      formatMoney(sums.labor + sums.overhead),
      formatMoney(sums.profit),
      formatPercent(ratio(sums.profit, sums.revenue, 100)),
    ],
  };
}
