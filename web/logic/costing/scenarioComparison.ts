/**
 * Saved calculations side by side: each set of costing values gives the key figures of the three
 * costing pages (one bird, one piece, one planned month), and every column after the first shows
 * how far it lies from the first. Pure: no DOM, no storage.
 */
import Big from 'big.js';
import { formatMoney, formatNumber } from '../formats';
import { computeBackless } from '../plant/backlessBreast.calc';
import { backlessPrices, readBacklessInput } from '../plant/backlessBreast.model';
import { computeOperation } from '../plant/monthlyOperation.calc';
import { readOperationInput } from '../plant/monthlyOperation.model';
import { breakEvenPrice, money, percent } from './pageKit';
import type { ProfitFigures } from '../plant/profit';
import type { CostingStandards } from '../plant/standards';
import { computeWholeChicken } from '../plant/wholeChicken.calc';
import { readWholeChickenInput, wholeChickenPrices } from '../plant/wholeChicken.model';

type Unit = 'money' | 'percent' | 'price';

interface LineDefinition {
  readonly key: string;
  readonly label: string;
  readonly unit: Unit;
  /** Whether a larger value is the better one, which decides how a difference reads. */
  readonly higherIsBetter: boolean;
}

interface GroupDefinition {
  readonly title: string;
  readonly lines: readonly LineDefinition[];
}

// The two kinds of break-even price say which they are: one bird's or piece's, or the month's.
const productLines = (prefix: string, unitOf: string): LineDefinition[] => [
  { key: `${prefix}.purchase`, label: 'Alış', unit: 'money', higherIsBetter: false },
  { key: `${prefix}.sales`, label: 'Satış', unit: 'money', higherIsBetter: true },
  { key: `${prefix}.netProfit`, label: 'İşçilik sonrası kâr', unit: 'money', higherIsBetter: true },
  { key: `${prefix}.margin`, label: 'Kâr marjı', unit: 'percent', higherIsBetter: true },
  { key: `${prefix}.netMargin`, label: 'Net kâr marjı', unit: 'percent', higherIsBetter: true },
  {
    key: `${prefix}.breakEven`,
    label: `Başabaş alış fiyatı · ${unitOf}`,
    unit: 'price',
    higherIsBetter: true,
  },
];

export const comparisonGroups: readonly GroupDefinition[] = [
  { title: 'Bütün Piliç · 1 piliç', lines: productLines('whole', 'bir piliç için') },
  { title: 'Sırtsız Göğüs · 1 adet', lines: productLines('backless', 'bir adet için') },
  {
    title: 'Aylık Operasyon',
    lines: [
      { key: 'month.purchase', label: 'Aylık toplam alış', unit: 'money', higherIsBetter: false },
      { key: 'month.sales', label: 'Aylık toplam satış', unit: 'money', higherIsBetter: true },
      {
        key: 'month.operatingProfit',
        label: 'Gider sonrası faaliyet kârı',
        unit: 'money',
        higherIsBetter: true,
      },
      {
        key: 'month.netMargin',
        label: 'Net faaliyet marjı',
        unit: 'percent',
        higherIsBetter: true,
      },
      {
        key: 'month.wholeBreakEven',
        label: 'Başabaş alış fiyatı · Bütün Piliç · ay için',
        unit: 'price',
        higherIsBetter: true,
      },
      {
        key: 'month.backlessBreakEven',
        label: 'Başabaş alış fiyatı · Sırtsız Göğüs · ay için',
        unit: 'price',
        higherIsBetter: true,
      },
    ],
  },
];

/** The key figures of one set of values, by line key; null where that page cannot form it. */
export function scenarioFigures(values: CostingStandards): ReadonlyMap<string, Big | null> {
  const figures = new Map<string, Big | null>();
  const product = (prefix: string, profit: ProfitFigures | null): void => {
    figures.set(`${prefix}.purchase`, profit?.purchase ?? null);
    figures.set(`${prefix}.sales`, profit?.sales ?? null);
    figures.set(`${prefix}.netProfit`, profit === null ? null : profit.profit.minus(profit.labor));
    figures.set(`${prefix}.margin`, profit?.marginPercent ?? null);
    figures.set(`${prefix}.netMargin`, profit?.netMarginPercent ?? null);
    figures.set(`${prefix}.breakEven`, profit?.breakEvenPerKg ?? null);
  };

  const whole = readWholeChickenInput(values.whole, 1).input;
  const wholeFigures = whole === null ? null : computeWholeChicken(whole);
  product(
    'whole',
    wholeFigures?.problems.includes('weightNotPositive') === false ? wholeFigures : null,
  );
  const backless = readBacklessInput(values.backless, 1).input;
  const backlessFigures = backless === null ? null : computeBackless(backless);
  product(
    'backless',
    backlessFigures?.problems.every((problem) => problem === 'weightTooHigh') === true
      ? backlessFigures
      : null,
  );

  const wholePrices = wholeChickenPrices(values.whole);
  const backlessPerKg = backlessPrices(values.backless);
  const operationInput = readOperationInput(values.operation, {
    wholePurchasePerKg: wholePrices.purchasePerKg,
    wholeSalesPerKg: wholePrices.salesPerKg,
    backlessPurchasePerKg: backlessPerKg.purchasePerKg,
    backlessSalesPerKg: backlessPerKg.salesPerKg,
  }).input;
  const month = operationInput === null ? null : computeOperation(operationInput);
  figures.set('month.purchase', month?.purchase ?? null);
  figures.set('month.sales', month?.sales ?? null);
  figures.set('month.operatingProfit', month?.operatingProfit ?? null);
  figures.set('month.netMargin', month?.netMargin ?? null);
  figures.set('month.wholeBreakEven', month?.breakEven.whole ?? null);
  figures.set('month.backlessBreakEven', month?.breakEven.backless ?? null);
  return figures;
}

/** One cell: the figure, and for every column after the first its difference to the first. */
export interface ComparedCell {
  readonly text: string;
  /** "+1,20 TL" or "−0,50 puan"; null in the first column, or where either side is missing. */
  readonly difference: string | null;
  /** Whether the difference is the better or the worse side; null where there is none. */
  readonly better: boolean | null;
}

export interface ComparisonTable {
  readonly names: readonly string[];
  readonly groups: readonly {
    readonly title: string;
    readonly rows: readonly { readonly label: string; readonly cells: readonly ComparedCell[] }[];
  }[];
}

// As the costing pages show the same figures.
function shown(value: Big | null, unit: Unit): string {
  if (unit === 'money') return money(value);
  return unit === 'percent' ? percent(value) : breakEvenPrice(value);
}

function difference(change: Big, unit: Unit): string {
  const text =
    unit === 'percent'
      ? `${formatNumber(change, 2)} puan`
      : unit === 'money'
        ? formatMoney(change)
        : `${formatNumber(change, 2)} TL/kg`;
  return change.round(2, Big.roundHalfUp).gt(0) ? `+${text}` : text;
}

/** The table of two to four calculations, the first being the one the others are measured by. */
export function comparisonTable(
  columns: readonly { readonly name: string; readonly values: CostingStandards }[],
): ComparisonTable {
  const figures = columns.map((column) => scenarioFigures(column.values));
  return {
    names: columns.map((column) => column.name),
    groups: comparisonGroups.map((group) => ({
      title: group.title,
      rows: group.lines.map((line) => {
        const first = figures[0]?.get(line.key) ?? null;
        return {
          label: line.label,
          cells: figures.map((columnFigures, index): ComparedCell => {
            const value = columnFigures.get(line.key) ?? null;
            if (index === 0 || value === null || first === null) {
              return { text: shown(value, line.unit), difference: null, better: null };
            }
            const change = value.minus(first);
            const same = change.round(2, Big.roundHalfUp).eq(0);
            return {
              text: shown(value, line.unit),
              difference: same ? null : difference(change, line.unit),
              better: same ? null : change.gt(0) === line.higherIsBetter,
            };
          }),
        };
      }),
    })),
  };
}
