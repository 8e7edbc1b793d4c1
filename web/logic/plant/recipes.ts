import Big from 'big.js';
import {
  defaultForms,
  families,
  parseScenarioKey,
  productionForm,
  scenarioKey,
  type FormSelection,
  type ProductLabel,
} from './catalogue';
import { defaultQuantities, standardBirdGrams } from './formGrams';

/** One output of a cutting: a product and its share of the whole chicken's input weight. */
export interface RecipeEntry {
  readonly label: ProductLabel;
  readonly ratio: number;
}

/** The outputs of one scenario; the ratios add up to 1 and the last output is "Kemik". */
export type CuttingRecipe = readonly RecipeEntry[];

/** Grams per bird by product label, as the whole chicken page holds them. */
export type ProductQuantities = Readonly<Partial<Record<ProductLabel, number>>>;

/**
 * The recipe of scenario `key`: the chosen forms' products in family and form order, each at
 * its grams ÷ `birdGrams`, then "Kemik" with what they leave; null for an unknown key, a bird
 * weight that is not positive and finite, a product quantity that is missing, negative or not
 * finite, or products heavier than the bird.
 */
export function recipeFor(
  key: string,
  quantities: ProductQuantities,
  birdGrams: number,
): CuttingRecipe | null {
  const selection = parseScenarioKey(key);
  if (selection === null || !Number.isFinite(birdGrams) || birdGrams <= 0) return null;

  const entries: RecipeEntry[] = [];
  // Grams add up as exact decimals, so a quantity typed as 0.1 g cannot tip the bone below 0.
  let boneGrams = new Big(String(birdGrams));
  for (const label of productsOf(selection)) {
    const grams = quantities[label];
    if (grams === undefined || !Number.isFinite(grams) || grams < 0) return null;
    entries.push({ label, ratio: grams / birdGrams });
    boneGrams = boneGrams.minus(String(grams));
  }
  if (boneGrams.lt(0)) return null;

  entries.push({ label: 'Kemik', ratio: boneRatio(entries, boneGrams.toNumber() / birdGrams) });
  return entries;
}

/** The recipe of the default forms with the standard quantities and bird. */
export function defaultRecipe(): CuttingRecipe {
  const recipe = recipeFor(scenarioKey(defaultForms), defaultQuantities(), standardBirdGrams);
  if (recipe === null) throw new Error('The standard quantities outweigh the standard bird');
  return recipe;
}

function productsOf(selection: FormSelection): ProductLabel[] {
  // A parsed selection names only known forms, so no family is ever skipped here.
  return families.flatMap((family) => productionForm(family, selection[family])?.products ?? []);
}

/*
 * The bone's share, chosen so that the ratios summed in order give exactly 1. The bone's own
 * grams ÷ bird is kept when it does: that is the double nearest the true share, and it is what
 * makes the published default come out as 0.07588075880758807 (1 minus the other four gives
 * 0.07588075880758804). Otherwise 1 − (sum so far) is taken, which always closes the sum to 1
 * for a sum between 0 and 1. Only when the products weigh the whole bird and their rounded
 * shares already pass 1 does the bone stay at 0 and the sum exceed 1 by an ulp.
 */
function boneRatio(products: readonly RecipeEntry[], gramsRatio: number): number {
  const productSum = products.reduce((sum, entry) => sum + entry.ratio, 0);
  if (productSum + gramsRatio === 1) return gramsRatio;
  return Math.max(0, 1 - productSum);
}
