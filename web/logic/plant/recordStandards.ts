import type Big from 'big.js';
import { parseDecimalExact } from '../formats';
import { backlessPrices, currentBacklessMode } from './backlessBreast.model';
import { backlessMode as backlessModeNamed, type BacklessMode } from './catalogue';
import { expectedOutputs, type ExpectedOutput } from './expectedOutputs';
import { computeOperation } from './monthlyOperation.calc';
import { readOperationInput } from './monthlyOperation.model';
import type { CuttingRecipe } from './recipes';
import type { CostingStandards } from './standards';
import { Exact } from './profit';
import {
  currentRecipe,
  currentScenarioKey,
  productRows,
  wholeChickenPrices,
} from './wholeChicken.model';

/**
 * What a production record takes from a set of standards: the cutting recipe
 * and backless yield its expected outputs come from, the prices per kilogram,
 * and the month's expenses to share over the day's input. Fields that the set
 * cannot give (unreadable or impossible values) are null.
 */
export interface RecordStandards {
  scenarioKey: string;
  recipe: CuttingRecipe | null;
  backlessMode: BacklessMode | null;
  wholePurchasePerKg: Big | null;
  wholeSalesPerKg: Big | null;
  backlessPurchasePerKg: Big | null;
  backlessSalesPerKg: Big | null;
  wholeTargetKg: Big | null;
  backlessTargetKg: Big | null;
  totalTargetKg: Big | null;
  monthlyExpenses: Big | null;
  /** The month's labour cost (salaried and per-kg) and its load per kilogram of the targets. */
  monthlyLabor: Big | null;
  laborPerKg: Big | null;
  loadPerKg: Big | null;
  /** Which labour the month counts. */
  laborOption: { salaryEnabled: boolean; pieceEnabled: boolean };
}

export function recordStandards(standards: CostingStandards): RecordStandards {
  const whole = wholeChickenPrices(standards.whole);
  const backless = backlessPrices(standards.backless);
  const { input } = readOperationInput(standards.operation, {
    wholePurchasePerKg: whole.purchasePerKg,
    wholeSalesPerKg: whole.salesPerKg,
    backlessPurchasePerKg: backless.purchasePerKg,
    backlessSalesPerKg: backless.salesPerKg,
  });
  const operation = input === null ? null : computeOperation(input);
  return {
    scenarioKey: currentScenarioKey(standards.whole),
    recipe: currentRecipe(standards.whole),
    backlessMode: currentBacklessMode(standards.backless),
    wholePurchasePerKg: whole.purchasePerKg,
    wholeSalesPerKg: whole.salesPerKg,
    backlessPurchasePerKg: backless.purchasePerKg,
    backlessSalesPerKg: backless.salesPerKg,
    wholeTargetKg: input?.wholeTargetKg ?? null,
    backlessTargetKg: input?.backlessTargetKg ?? null,
    totalTargetKg: operation?.totalKg ?? null,
    monthlyExpenses: operation?.expenses ?? null,
    monthlyLabor: operation === null ? null : operation.salaryCost.plus(operation.pieceLaborCost),
    laborPerKg: operation?.perKg.labor ?? null,
    loadPerKg: operation?.perKg.total ?? null,
    laborOption: {
      salaryEnabled: standards.operation.salaryEnabled,
      pieceEnabled: standards.operation.pieceEnabled,
    },
  };
}

/** Expected outputs of a day under a set of standards; empty while the set gives no recipe. */
export function expectedOutputsFor(
  standards: CostingStandards,
  wholeKg: number,
  backlessKg: number,
): ExpectedOutput[] {
  const recipe = currentRecipe(standards.whole);
  const mode = currentBacklessMode(standards.backless);
  if (recipe === null || mode === null) return [];
  return expectedOutputs(wholeKg, backlessKg, recipe, mode);
}

/** A day's expected kilograms by product label, from each input apart. */
export interface ExactExpectedOutputs {
  readonly whole: ReadonlyMap<string, Big>;
  readonly backless: ReadonlyMap<string, Big>;
}

/**
 * The expected outputs of `expectedOutputsFor` as exact decimals: a product's kilograms are the
 * input × its grams ÷ the bird's grams, divided last, so a value of the shift priced from them
 * never carries a binary fraction's drift. Null while the set gives no recipe or yield.
 */
export function exactExpectedOutputs(
  standards: CostingStandards,
  wholeKg: string,
  backlessKg: string,
): ExactExpectedOutputs | null {
  const weight = parseDecimalExact(standards.whole.weight);
  const mode = backlessModeNamed(standards.backless.mode);
  const loss = parseDecimalExact(standards.backless.fireRates[standards.backless.mode]);
  if (weight === null || weight.lte(0) || mode === null || loss === null || loss.gt(100)) {
    return null;
  }
  const whole = new Map<string, Big>();
  const backless = new Map<string, Big>();
  const add = (outputs: Map<string, Big>, label: string, kg: Big): void => {
    outputs.set(label, (outputs.get(label) ?? new Exact(0)).plus(kg));
  };
  const wholeInput = new Exact(wholeKg);
  const birdGrams = new Exact(weight).times(1000);
  let boneGrams = birdGrams;
  for (const row of productRows(standards.whole)) {
    const grams = parseDecimalExact(standards.whole.quantities[row.label] ?? '');
    if (grams === null) return null;
    add(whole, row.label, wholeInput.times(grams).div(birdGrams));
    boneGrams = boneGrams.minus(grams);
  }
  if (boneGrams.lt(0)) return null;
  add(whole, 'Kemik', wholeInput.times(boneGrams).div(birdGrams));
  const backlessInput = new Exact(backlessKg);
  add(backless, mode.label, backlessInput.times(new Exact(100).minus(loss)).div(100));
  add(backless, 'Kemik', backlessInput.times(loss).div(100));
  return { whole, backless };
}
