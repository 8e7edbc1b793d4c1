/**
 * The tracking pages' tables as the host writes them to a spreadsheet: one row per shift for
 * records and a month, one row per month and a total for a year. Amounts stay exact decimal texts.
 */
import Big from 'big.js';
import { monthNames } from '../formats';
import type { ExportColumn, ExportTable } from '../exportChannel';
import type { ListedShift, PlantYear } from '../records/model';
import type { MonthFacts } from './yearlyFigures';
import { monthFacts, yearSums } from './yearlyFigures';

const shiftColumns: readonly ExportColumn[] = [
  { title: 'Tarih', kind: 'date', width: 12 },
  { title: 'Vardiya', kind: 'text', width: 10 },
  { title: 'Kayıt', kind: 'text', width: 10 },
  { title: 'Bayi / Kişi', kind: 'text', width: 22 },
  { title: 'Ekip', kind: 'text', width: 16 },
  { title: 'İri Piliç Girişi', kind: 'kg', width: 16 },
  { title: 'Sırtsız Göğüs Girişi', kind: 'kg', width: 16 },
  { title: 'Toplam Giriş', kind: 'kg', width: 16 },
  { title: 'Üretim Puanı', kind: 'integer', width: 10 },
  { title: 'Tahmini Alış', kind: 'money', width: 16 },
  { title: 'Tahmini Satış', kind: 'money', width: 16 },
  { title: 'İşçilik', kind: 'money', width: 14 },
  { title: 'İşletme Gideri', kind: 'money', width: 14 },
  { title: 'Tahmini Kâr', kind: 'money', width: 16 },
  { title: 'Verim Farkının Değeri', kind: 'money', width: 18 },
];
const customerColumn = 3;
const crewColumn = 4;

/** Where shifts live on a shared server, every exported row begins with its plant. */
const plantColumn: ExportColumn = { title: 'Tesis', kind: 'text', width: 18 };

/**
 * One row per shift. Sample shifts carry no customer, crew or finance of their own: those cells
 * stay empty, and the customer and crew columns are left out when no row has one. The host rounds each amount
 * as the pages show it, so a column adds up to the month's total on the page. With `byPlant` (the
 * shifts live on a shared server) each row begins with the shift's plant, in a "Tesis" column.
 */
export function shiftsExportTable(
  sheet: string,
  shifts: readonly ListedShift[],
  byPlant = false,
): ExportTable {
  const rows = shifts.map((shift) => {
    const finance = shift.finance;
    return [
      shift.date,
      shift.shift,
      shift.sample ? 'Örnek' : 'Kayıtlı',
      shift.customer === '' ? null : shift.customer,
      shift.crew === '' ? null : shift.crew,
      shift.wholeKg,
      shift.backlessKg,
      shift.inputKg,
      shift.score,
      finance?.purchase ?? null,
      finance?.revenue ?? null,
      finance?.labor ?? null,
      finance?.expense ?? null,
      finance?.profit ?? null,
      shift.gap?.toFixed() ?? null,
    ];
  });
  const unused = [customerColumn, crewColumn].filter((column) =>
    rows.every((row) => row[column] === null),
  );
  const kept = (_: unknown, column: number): boolean => !unused.includes(column);
  const columns = shiftColumns.filter(kept);
  const keptRows = rows.map((row) => row.filter(kept));
  if (!byPlant) return { sheet, columns, rows: keptRows };
  return {
    sheet,
    columns: [plantColumn, ...columns],
    rows: keptRows.map((row, index) => [shifts[index]?.plant ?? null, ...row]),
  };
}

const yearColumns: readonly ExportColumn[] = [
  { title: 'Ay', kind: 'text', width: 12 },
  { title: 'Vardiya', kind: 'integer', width: 9 },
  { title: 'Çalışılan Gün', kind: 'integer', width: 10 },
  { title: 'İri Piliç Girişi', kind: 'kg', width: 16 },
  { title: 'Sırtsız Göğüs Girişi', kind: 'kg', width: 16 },
  { title: 'Toplam Giriş', kind: 'kg', width: 16 },
  // Months show whole points, the year one decimal.
  { title: 'Üretim Puanı', kind: 'decimal', width: 10, decimals: 1 },
  { title: 'Tahmini Alış', kind: 'money', width: 18 },
  { title: 'Tahmini Satış', kind: 'money', width: 18 },
  { title: 'İşletme Gideri', kind: 'money', width: 16 },
  { title: 'Net Kâr', kind: 'money', width: 16 },
  { title: 'Net Marj', kind: 'percent', width: 10 },
  { title: 'Verim Farkının Değeri', kind: 'money', width: 18 },
];

// Never in exponent form.
const decimal = (value: number | Big): string => new Big(value).toFixed();

const margin = (profit: Big, revenue: Big): string | null =>
  revenue.eq(0) ? null : profit.times(100).div(revenue).toFixed();

/** A year's row of totals, under `name` in the month column. */
function yearTotalRow(name: string, months: readonly MonthFacts[]): (string | number | null)[] {
  const sums = yearSums(months);
  return [
    name,
    sums.shifts,
    sums.workedDays,
    decimal(sums.wholeKg),
    decimal(sums.backlessKg),
    decimal(sums.volumeKg),
    Number.isNaN(sums.score) ? null : decimal(sums.score),
    decimal(sums.purchase),
    decimal(sums.revenue),
    decimal(sums.labor.plus(sums.overhead)),
    decimal(sums.profit),
    margin(sums.profit, sums.revenue),
    sums.yieldGapShifts === 0 ? null : decimal(sums.yieldGap),
  ];
}

/** Whose year a shared server's export holds: `plant` names its rows, `plants` adds each plant's year. */
export interface SharedYear {
  /** This computer's plant, or "Tüm tesisler". */
  readonly plant: string;
  readonly plants?: readonly PlantYear[];
}

/**
 * One row per month of the year, January first, then "Yıl toplamı". With `shared` (the shifts live
 * on a shared server) every row begins with its plant in a "Tesis" column, and each plant handed
 * in adds its own "Yıl toplamı" row after the year's.
 */
export function yearExportTable(
  year: number,
  months: readonly MonthFacts[],
  shared?: SharedYear,
): ExportTable {
  const rows = months.map((month, index) => [
    `${monthNames[index] ?? ''} ${year}`,
    month.shifts,
    month.workedDays,
    decimal(month.wholeKg),
    decimal(month.backlessKg),
    decimal(month.volumeKg),
    month.score,
    decimal(month.finance.purchase),
    decimal(month.finance.revenue),
    decimal(month.finance.fixed),
    decimal(month.finance.profit),
    margin(month.finance.profit, month.finance.revenue),
    month.yieldGapShifts === 0 ? null : decimal(month.yieldGap),
  ]);
  rows.push(yearTotalRow('Yıl toplamı', months));
  const sheet = `${year} Yıllık Rapor`;
  if (shared === undefined) return { sheet, columns: yearColumns, rows };
  return {
    sheet,
    columns: [plantColumn, ...yearColumns],
    rows: [
      ...rows.map((row) => [shared.plant, ...row]),
      ...(shared.plants ?? []).map(({ plant, months: own }) => [
        plant,
        ...yearTotalRow('Yıl toplamı', monthFacts(own)),
      ]),
    ],
  };
}
