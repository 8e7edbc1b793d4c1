/**
 * "Verim farkının değeri": what a shift's yield gap is worth in lira. Every compared product's
 * difference (entered − expected kg) is priced at the sale price the shift was saved with, bone
 * at its bone price; the sum is the shift's gain (positive) or loss (negative). The sign follows
 * the kilograms, never the workmanship verdict: more bone than expected is bone sold, and the
 * meat it came from shows as a loss on its own product. Pure: no DOM, no storage.
 */
import Big from 'big.js';
import { backlessMode } from '../plant/catalogue';
import { exactExpectedOutputs, type ExactExpectedOutputs } from '../plant/recordStandards';
import { Exact } from '../plant/profit';
import { initialCostingStandards } from '../plant/initialStandards';
import type { CostingStandards } from '../plant/standards';
import { formatMoney, missingValue, parseDecimalExact } from '../formats';
import { comparisonRows } from './recordComparison';
import type { SavedShift, ShiftSummary } from './savedShiftModel';

/** One compared product of a shift and what its difference is worth. */
export interface ProductGap {
  readonly groupLabel: string;
  readonly label: string;
  /** Entered − expected, kg. */
  readonly differenceKg: Big;
  /** The sale price the difference is valued at, TL/kg; null when the shift had none for it. */
  readonly pricePerKg: Big | null;
  /** differenceKg × pricePerKg, TL; null without a price. */
  readonly value: Big | null;
}

export interface YieldGapValue {
  /** The compared products, in the record's order; products without an entry are left out. */
  readonly products: readonly ProductGap[];
  /** The sum of the priced products, TL; null when no compared product has a price. */
  readonly total: Big | null;
  /** The compared products that have no price and so are not in the total. */
  readonly unpriced: readonly string[];
  /** The product whose difference cost the most; null when no priced product lost value. */
  readonly worst: ProductGap | null;
}

/** Lira with its sign, as a gain or a loss reads: "+517,48 TL", "-72,76 TL"; "—" for none. */
export function formatGapValue(value: Big | null): string {
  if (value === null) return missingValue;
  const text = formatMoney(value);
  return value.round(2, Big.roundHalfUp).gt(0) ? `+${text}` : text;
}

/** What a kilogram of each product sold for under a set of standards, by product label. */
type PriceList = ReadonlyMap<string, Big>;

function price(text: string | undefined): Big | null {
  if (text === undefined) return null;
  const value = parseDecimalExact(text);
  return value === null || value.eq(0) ? null : value;
}

/**
 * Sale prices of the products a day is expected to give under `standards`. A product that both
 * inputs give (bone; the backless form when the recipe cuts the same one) is priced at the mean
 * of both sources' prices, weighted by the kilograms each is expected to give.
 */
export function dayPriceList(
  standards: CostingStandards,
  expected: ExactExpectedOutputs,
): PriceList {
  const sums = new Map<string, { kg: Big; amount: Big }>();
  const add = (label: string, kg: Big, perKg: Big | null): void => {
    if (perKg === null || !kg.gt(0)) return;
    const sum = sums.get(label) ?? { kg: new Exact(0), amount: new Exact(0) };
    sums.set(label, { kg: sum.kg.plus(kg), amount: sum.amount.plus(kg.times(perKg)) });
  };
  const mode = backlessMode(standards.backless.mode);
  for (const [label, kg] of expected.whole) {
    add(
      label,
      kg,
      label === 'Kemik' ? price(standards.whole.bonePrice) : price(standards.whole.prices[label]),
    );
  }
  for (const [label, kg] of expected.backless) {
    const perKg =
      label === 'Kemik'
        ? price(standards.backless.bonePrice)
        : label === mode?.label
          ? price(standards.backless.salePrices[standards.backless.mode])
          : null;
    add(label, kg, perKg);
  }
  const list = new Map<string, Big>();
  for (const [label, { kg, amount }] of sums) list.set(label, amount.div(kg));
  return list;
}

function valued(
  rows: readonly { groupLabel: string; label: string; differenceKg: Big; pricePerKg: Big | null }[],
): YieldGapValue {
  const products = rows.map((row): ProductGap => ({
    ...row,
    value: row.pricePerKg === null ? null : row.differenceKg.times(row.pricePerKg),
  }));
  let total: Big | null = null;
  let worst: ProductGap | null = null;
  for (const product of products) {
    if (product.value === null) continue;
    total = (total ?? new Big(0)).plus(product.value);
    // Ties go to the first product in the record's order.
    if (product.value.lt(worst?.value ?? 0)) worst = product;
  }
  return {
    products,
    total,
    unpriced: products.filter((product) => product.value === null).map((product) => product.label),
    worst,
  };
}

/**
 * The yield gap's value of a saved shift, at the prices it was saved with. Expected and weighed
 * kilograms are taken again, exactly, from the standards and the amounts as typed: the record's
 * rows hold them as binary fractions, which made a −597,50 TL gap −597,4999999999992.
 */
export function savedShiftGap(shift: SavedShift): YieldGapValue {
  const { result } = shift;
  const expected = exactExpectedOutputs(shift.standards, result.wholeKg, result.backlessKg);
  const prices =
    expected === null ? new Map<string, Big>() : dayPriceList(shift.standards, expected);
  const expectedKg = (label: string, kept: number): Big => {
    const whole = expected?.whole.get(label);
    const backless = expected?.backless.get(label);
    if (whole === undefined && backless === undefined) return new Exact(kept);
    return (whole ?? new Exact(0)).plus(backless ?? 0);
  };
  const enteredKg = (label: string, kept: number): Big => {
    const typed = shift.typed.amounts[label] ?? '';
    return (typed.trim() === '' ? null : parseDecimalExact(typed)) ?? new Exact(kept);
  };
  return valued(
    result.rows
      .filter((row) => row.expected !== null && row.entered !== null && row.verdict !== null)
      .map((row) => ({
        groupLabel: row.groupLabel,
        label: row.label,
        differenceKg: enteredKg(row.label, row.entered ?? 0).minus(
          expectedKg(row.label, row.expected ?? 0),
        ),
        pricePerKg: prices.get(row.label) ?? null,
      })),
  );
}

/**
 * The yield gap's value of a sample shift of `inputKg`. The sample year holds no prices, so its
 * shifts are valued at the initial standards the sample stands for.
 */
export function sampleShiftGap(inputKg: number): YieldGapValue {
  const prices = samplePrices();
  return valued(
    comparisonRows(inputKg).map((row) => ({
      groupLabel: row.group,
      label: row.product,
      differenceKg: new Big(row.differenceKg),
      pricePerKg: prices(row.group, row.product),
    })),
  );
}

let samplePriceOf: ((group: string, product: string) => Big | null) | null = null;

// The sample's prices never change; a year report values its 261 shifts with them.
function samplePrices(): (group: string, product: string) => Big | null {
  if (samplePriceOf !== null) return samplePriceOf;
  const standards = initialCostingStandards();
  const bone = price(standards.whole.bonePrice);
  const backless = price(standards.backless.salePrices[standards.backless.mode]);
  const whole = new Map(
    Object.entries(standards.whole.prices).map(([label, text]) => [label, price(text)]),
  );
  samplePriceOf = (group, product) => {
    if (group === 'Kemik / Fire') return bone;
    if (group === 'Sırtsız Göğüs') return backless;
    return whole.get(product) ?? null;
  };
  return samplePriceOf;
}

/**
 * A saved shift's yield gap value from its summary; undefined when the summary predates it or
 * holds it only as computed through binary fractions, so that it is valued from the payload.
 */
export function summaryGap(entry: {
  readonly summary: Pick<ShiftSummary, 'yieldGap' | 'yieldGapExact'> | null;
}): Big | null | undefined {
  const kept = entry.summary?.yieldGap;
  if (kept === undefined || (kept !== null && entry.summary?.yieldGapExact !== true)) {
    return undefined;
  }
  return kept === null ? null : new Big(kept);
}

/** Which way a compared product's workmanship verdict points. */
export type WorkmanshipSide = 'good' | 'poor' | 'middle';

function labelList(labels: readonly string[]): string {
  if (labels.length < 2) return labels.join('');
  return `${labels.slice(0, -1).join(', ')} ve ${labels.at(-1) ?? ''}`;
}

/**
 * One line for the products whose workmanship and lira value point opposite ways. That happens
 * only where less is the good side (bone, "Yemeklik"): more than expected is poor workmanship yet
 * sells as a gain, less is good workmanship yet is worth less. Null when no product does.
 */
export function contraryValueNote(
  products: readonly { label: string; side: WorkmanshipSide; value: Big | null }[],
): string | null {
  const shown = (value: Big | null): number =>
    value === null ? 0 : value.round(2, Big.roundHalfUp).cmp(0);
  const poorGain = products.filter((p) => p.side === 'poor' && shown(p.value) > 0);
  const goodLoss = products.filter((p) => p.side === 'good' && shown(p.value) < 0);
  const lines: string[] = [];
  if (poorGain.length > 0) {
    lines.push(
      `${labelList(poorGain.map((p) => p.label))} için az olan iyidir: beklenenden fazlası satış fiyatıyla artı değer görünse de daha değerli ürünlerden eksilen kilodur, bu yüzden işçilik iyi sayılmaz.`,
    );
  }
  if (goodLoss.length > 0) {
    lines.push(
      `${labelList(goodLoss.map((p) => p.label))} için az olan iyidir: beklenenden az çıkması eksi değer görünse de o kilo daha değerli ürünlerde kalmıştır, bu yüzden işçilik iyi sayılır.`,
    );
  }
  return lines.length === 0 ? null : lines.join(' ');
}
