import type { BacklessMode, ProductLabel } from './catalogue';
import type { CuttingRecipe } from './recipes';

/** The quantity of one product that a day's input should give. */
export interface ExpectedOutput {
  readonly label: ProductLabel;
  readonly kg: number;
}

/**
 * What `wholeKg` of whole chicken cut by `recipe` and `backlessKg` of backless breast cut in
 * `mode` should give, one entry per label in the order labels first appear (recipe, then the
 * mode's product, then its bone); an amount that is negative or not finite adds nothing.
 */
export function expectedOutputs(
  wholeKg: number,
  backlessKg: number,
  recipe: CuttingRecipe,
  mode: BacklessMode,
): ExpectedOutput[] {
  const amounts = new Map<ProductLabel, number>();
  const add = (label: ProductLabel, kg: number): void => {
    if (isAddable(kg)) amounts.set(label, (amounts.get(label) ?? 0) + kg);
  };

  for (const entry of recipe) add(entry.label, wholeKg * entry.ratio);
  add(mode.label, (backlessKg * mode.ratio) / 100);
  add('Kemik', backlessKg * (1 - mode.ratio / 100));

  return Array.from(amounts, ([label, kg]) => ({ label, kg }));
}

// −0 is what a negative input times a zero share gives; it must add nothing, like the input.
function isAddable(kg: number): boolean {
  return Number.isFinite(kg) && (kg > 0 || Object.is(kg, 0));
}
