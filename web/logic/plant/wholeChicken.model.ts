import Big from 'big.js';
import { fieldReader, type UnreadableField } from './fieldReader';
import { parseDecimalExact } from '../formats';
import {
  defaultForms,
  families,
  productionForm,
  scenarioKey,
  type FamilyId,
  type FormSelection,
  type ProductLabel,
  type ProductionForm,
} from './catalogue';
import { defaultQuantities, formLossGrams } from './formGrams';
import { recipeFor, type CuttingRecipe } from './recipes';
import type { WholeChickenStandards } from './standards';
import { wholeIds } from './wholeChicken.ids';
import {
  computeWholeChicken,
  maxBirdWeightKg,
  type WholeChickenInput,
  type WholeChickenRowInput,
} from './wholeChicken.calc';

// Between the stored standards (text as typed) and the calculation (exact decimals).

/**
 * Sale prices the page starts with, TL/kg. The four of the default forms are the published
 * ones; the others sit where such cuts usually sell against them.
 */
const initialPrices: Readonly<Record<string, string>> = {
  'Kalçalı But': '95,00',
  'Spesiyal But': '110,00',
  'Kemiksiz But': '165,00',
  Sarma: '150,00',
  Pirzola: '150,00',
  'Izgara Tava': '120,00',
  'Kalça Kuşbaşı': '170,00',
  Baget: '90,00',
  Yemeklik: '45,00',
  'Uçlu Kanat': '160,00',
  'Karışık Kanat': '150,00',
  'Yaprak Kanat': '190,00',
  'Kök Kanat': '140,00',
  'Kanat Ucu': '40,00',
  'Kemiksiz Derili Göğüs': '195,00',
  'Kemiksiz Derisiz Göğüs': '215,00',
  'Göğüs Kuşbaşı': '225,00',
  Çorbalık: '30,00',
  Kelebek: '45,00',
};

export function initialWholeChickenStandards(): WholeChickenStandards {
  const quantities: Record<string, string> = {};
  const included: Record<string, boolean> = {};
  for (const [label, grams] of Object.entries(defaultQuantities())) {
    quantities[label] = String(grams);
    included[label] = true;
  }
  return {
    buyPrice: '103,00',
    weight: '1,845',
    forms: { ...defaultForms },
    quantities,
    included,
    prices: { ...initialPrices },
    bonePrice: '10,00',
    laborPerKg: '5,00',
  };
}

// The default forms are in the table by construction.
function defaultForm<F extends FamilyId>(family: F): ProductionForm<F> {
  const form = productionForm(family, defaultForms[family]);
  if (form === null) throw new Error(`No default form for ${family}`);
  return form;
}

/** The chosen form of each family; an unknown stored value falls back to the default form. */
export function selectedForms(standards: WholeChickenStandards): FormSelection {
  const form = <F extends FamilyId>(family: F): ProductionForm<F> =>
    productionForm(family, standards.forms[family]) ?? defaultForm(family);
  return {
    but: form('but').value,
    wing: form('wing').value,
    soup: form('soup').value,
    breast: form('breast').value,
  };
}

export function currentScenarioKey(standards: WholeChickenStandards): string {
  return scenarioKey(selectedForms(standards));
}

export function formOf<F extends FamilyId>(
  standards: WholeChickenStandards,
  family: F,
): ProductionForm<F> {
  return productionForm(family, selectedForms(standards)[family]) ?? defaultForm(family);
}

/** One product row of the table: which product, of which family, and its place. */
export interface ProductRow {
  family: FamilyId;
  familyIndex: number;
  label: ProductLabel;
  /** The family's first row carries the form selector. */
  firstOfFamily: boolean;
  boneSource: string;
}

export function productRows(standards: WholeChickenStandards): ProductRow[] {
  return families.flatMap((family, familyIndex) => {
    const form = formOf(standards, family);
    return form.products.map((label, index) => ({
      family,
      familyIndex,
      label,
      firstOfFamily: index === 0,
      boneSource: form.boneSource,
    }));
  });
}

export interface ReadResult {
  input: WholeChickenInput | null;
  unreadable: UnreadableField[];
}

/** Reads the standards for `birds` birds; `input` is null while any field cannot be read. */
export function readWholeChickenInput(standards: WholeChickenStandards, birds: number): ReadResult {
  const { read, unreadable } = fieldReader();

  const buyPrice = read(standards.buyPrice, wholeIds.buyPrice, 'Alış fiyatı');
  const weightKg = read(standards.weight, wholeIds.weight, 'Ortalama piliç ağırlığı');
  const rows: WholeChickenRowInput[] = productRows(standards).map((row) => ({
    family: row.family,
    label: row.label,
    grams: read(standards.quantities[row.label], `grams:${row.label}`, `${row.label} miktarı`),
    formLossGrams: new Big(
      row.firstOfFamily ? formLossGrams(row.family, selectedForms(standards)[row.family]) : 0,
    ),
    enabled: standards.included[row.label] !== false,
    price: read(standards.prices[row.label], `price:${row.label}`, `${row.label} satış fiyatı`),
    boneSource: row.boneSource,
  }));
  const bonePrice = read(standards.bonePrice, wholeIds.bonePrice, 'Kemik satış fiyatı');
  const laborPerKg = read(standards.laborPerKg, wholeIds.laborPerKg, 'İşçilik birim fiyatı');

  return {
    input:
      unreadable.length > 0 ? null : { buyPrice, weightKg, birds, rows, bonePrice, laborPerKg },
    unreadable,
  };
}

/** The cutting recipe of the current forms and quantities; null while they make none. */
export function currentRecipe(standards: WholeChickenStandards): CuttingRecipe | null {
  const weight = parseDecimalExact(standards.weight);
  if (weight === null) return null;
  const quantities: Partial<Record<ProductLabel, number>> = {};
  for (const row of productRows(standards)) {
    const grams = parseDecimalExact(standards.quantities[row.label] ?? '');
    if (grams === null) return null;
    quantities[row.label] = grams.toNumber();
  }
  return recipeFor(currentScenarioKey(standards), quantities, weight.times(1000).toNumber());
}

/** Purchase and sales per kilogram of whole chicken for one bird; null where the page cannot say. */
export function wholeChickenPrices(standards: WholeChickenStandards): {
  purchasePerKg: Big | null;
  salesPerKg: Big | null;
} {
  const { input } = readWholeChickenInput(standards, 1);
  if (input === null || input.weightKg.lte(0) || input.weightKg.gt(maxBirdWeightKg)) {
    return { purchasePerKg: null, salesPerKg: null };
  }
  const figures = computeWholeChicken(input);
  return { purchasePerKg: figures.purchasePerKg, salesPerKg: figures.salesPerKg };
}
