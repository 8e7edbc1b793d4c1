import Big from 'big.js';
import { Exact, profitFigures, type ProfitFigures } from './profit';

/** The product families of the whole chicken page, in display order. */
export type WholeChickenFamily = 'but' | 'wing' | 'soup' | 'breast';

/** One product row of the whole chicken page, as entered. */
export interface WholeChickenRowInput {
  /** The family whose form yields this product. */
  family: WholeChickenFamily;
  /** Product label, as in the catalogue. */
  label: string;
  /** Quantity of this product per bird, in grams. */
  grams: Big;
  /**
   * Grams per bird that this row's form separates as bone (0 for the default forms). Give a
   * family's form loss on its FIRST row only, or it is counted once per row.
   */
  formLossGrams: Big;
  /** The row's "hesaba dahil" check box. */
  enabled: boolean;
  /** Sale price, TL/kg. */
  price: Big;
  /** Name of this row's line in the bone source list ("But", "Kanat", "Çorbalık", "Göğüs"). */
  boneSource: string;
}

/** Everything the whole chicken page computes from. */
export interface WholeChickenInput {
  /** Purchase price, TL/kg. */
  buyPrice: Big;
  /** Average bird weight, kg. */
  weightKg: Big;
  /** Number of birds: 1, or cartons × birds per carton; a positive whole number. */
  birds: number;
  /** Display order: leg product(s), wing product(s), soup product(s), breast product(s). */
  rows: readonly WholeChickenRowInput[];
  /** Bone sale price, TL/kg. */
  bonePrice: Big;
  /** Labour, TL per kg of bird processed. */
  laborPerKg: Big;
}

/**
 * Why the figures need the user's attention; the figures are computed regardless.
 * - `mainPartsHeavier`: products and form losses weigh more than the bird; no remainder is added.
 * - `weightTooHigh`: the bird weighs more than `maxBirdWeightKg`.
 * - `weightNotPositive`: the bird weight is 0 or negative; shares and sales per kg are null.
 * - `birdCountInvalid`: the bird count is not a positive whole number; it is taken as 0.
 */
export type WholeChickenProblem =
  'mainPartsHeavier' | 'weightTooHigh' | 'weightNotPositive' | 'birdCountInvalid';

/** The heaviest average bird the page accepts, kg. */
export const maxBirdWeightKg = new Big('3.5');

/** Figures of one product row, in input order. All amounts are exact; display rounds once. */
export interface WholeChickenRowFigures {
  family: WholeChickenFamily;
  label: string;
  enabled: boolean;
  /** Quantity per bird, g. */
  gramsPerBird: Big;
  /** Quantity for all birds (per bird × n), g: what the page shows in carton mode. */
  gramsForBirds: Big;
  /** Quantity ÷ bird weight × 100; null when the bird weighs 0. */
  sharePercent: Big | null;
  /** Loss per bird, g: the form loss, plus the positive remainder on the breast row. */
  lossGramsPerBird: Big;
  /** Loss for all birds, g. */
  lossGramsForBirds: Big;
  /** Sale revenue for all birds, TL; 0 when the row is unticked. */
  revenue: Big;
}

/** One line of the bone source list: a row that gives loss. */
export interface BoneSource {
  name: string;
  /** Grams per bird. */
  grams: Big;
  /** Grams for all birds. */
  gramsForBirds: Big;
}

/** All figures of the whole chicken page, unrounded. Null stands for a division by zero ("—"). */
export interface WholeChickenFigures extends ProfitFigures {
  rows: WholeChickenRowFigures[];
  /**
   * Bird weight minus all products and form losses, g per bird. Positive: added to the breast
   * row's loss. Negative: the shortfall of a bird lighter than its parts (`mainPartsHeavier`).
   */
  remainderGrams: Big;
  /** Bone ("Kemik") per bird, g: the sum of the rows' losses. */
  boneGrams: Big;
  /** Bone ÷ bird weight × 100; null when the bird weighs 0. */
  bonePercent: Big | null;
  /** Bone revenue for all birds, TL. */
  boneRevenue: Big;
  /** One line per row with loss, in row order. */
  boneSources: BoneSource[];
  /** "Miktar Toplamı": (all products + bone) × n, g; the bird weight × n unless parts are heavier. */
  quantityTotal: Big;
  /** "Toplam Fire": bone × n, g. */
  lossTotal: Big;
  problems: WholeChickenProblem[];
}

/** Prices, costs and margins of cutting `input.birds` average birds into the given products. */
export function computeWholeChicken(input: WholeChickenInput): WholeChickenFigures {
  const problems: WholeChickenProblem[] = [];
  const weightKg = new Exact(input.weightKg);
  if (weightKg.gt(maxBirdWeightKg)) problems.push('weightTooHigh');
  if (weightKg.lte(0)) problems.push('weightNotPositive');
  const birdCountValid = Number.isSafeInteger(input.birds) && input.birds > 0;
  if (!birdCountValid) problems.push('birdCountInvalid');
  // A count the page could not read must not throw inside Big; 0 birds leaves nothing to price.
  const birds = new Exact(birdCountValid ? input.birds : 0);

  const birdGrams = weightKg.times(1000);
  const rows = input.rows.map((row) => ({
    row,
    grams: new Exact(row.grams),
    loss: new Exact(row.formLossGrams),
  }));
  const sum = (values: readonly Big[]): Big =>
    values.reduce<Big>((total, value) => total.plus(value), new Exact(0));

  // Form losses are part of the bird too; leaving them out of the remainder would count them
  // twice in bone and make the quantity total exceed the bird.
  const remainderGrams = birdGrams
    .minus(sum(rows.map(({ grams }) => grams)))
    .minus(sum(rows.map(({ loss }) => loss)));
  if (remainderGrams.lt(0)) problems.push('mainPartsHeavier');
  if (remainderGrams.gt(0)) {
    // The carcass trimmings left after the cuts come off the breast; without a breast row the
    // last row takes them so the bone still accounts for the whole bird.
    const breastIndex = rows.findLastIndex(({ row }) => row.family === 'breast');
    const target = rows[breastIndex === -1 ? rows.length - 1 : breastIndex];
    if (target !== undefined) target.loss = target.loss.plus(remainderGrams);
  }

  const shareOf = (grams: Big): Big | null =>
    birdGrams.eq(0) ? null : grams.div(birdGrams).times(100);
  const kilogramsForBirds = (grams: Big): Big => grams.times(birds).div(1000);

  const rowFigures = rows.map(({ row, grams, loss }): WholeChickenRowFigures => ({
    family: row.family,
    label: row.label,
    enabled: row.enabled,
    gramsPerBird: grams,
    gramsForBirds: grams.times(birds),
    sharePercent: shareOf(grams),
    lossGramsPerBird: loss,
    lossGramsForBirds: loss.times(birds),
    // An unticked product is still cut from the bird: its weight stays in the quantity total
    // and its share instead of turning into bone; it only brings no sale revenue.
    revenue: row.enabled ? kilogramsForBirds(grams).times(row.price) : new Exact(0),
  }));

  const boneGrams = sum(rows.map(({ loss }) => loss));
  const boneRevenue = kilogramsForBirds(boneGrams).times(input.bonePrice);
  const sales = sum(rowFigures.map(({ revenue }) => revenue)).plus(boneRevenue);
  return {
    rows: rowFigures,
    remainderGrams,
    boneGrams,
    bonePercent: shareOf(boneGrams),
    boneRevenue,
    boneSources: rows
      .filter(({ loss }) => loss.gt(0))
      .map(({ row, loss }) => ({
        name: row.boneSource,
        grams: loss,
        gramsForBirds: loss.times(birds),
      })),
    quantityTotal: sum(rows.map(({ grams }) => grams))
      .plus(boneGrams)
      .times(birds),
    lossTotal: boneGrams.times(birds),
    ...profitFigures(sales, weightKg.times(birds), input),
    problems,
  };
}
