/**
 * The plant choice of the reports on a shared server: this computer's plant, by its name, or
 * "Tüm tesisler". On a computer of its own the choice stays hidden and every report reads as before.
 */
import { requireById } from '../dom';
import type { PlantScope } from '../records/model';

/** The choice's text for every plant at once. */
export const allPlantsText = 'Tüm tesisler';

export interface PlantChoiceIds {
  /** The label around the choice, hidden on a computer of its own. */
  readonly wrap: string;
  readonly select: string;
}

function isPlantScope(value: string): value is PlantScope {
  return value === 'this' || value === 'all';
}

/** Calls `chosen` with each choice the user makes. */
export function wirePlantChoice(ids: PlantChoiceIds, chosen: (plants: PlantScope) => void): void {
  const select = requireById(ids.select, HTMLSelectElement);
  select.addEventListener('change', () => {
    if (isPlantScope(select.value)) chosen(select.value);
  });
}

/** Shows the choice with `plant` (this computer's) and `plants` chosen; hides it without a plant. */
export function showPlantChoice(
  ids: PlantChoiceIds,
  plant: string | null,
  plants: PlantScope,
): void {
  const wrap = requireById(ids.wrap);
  wrap.hidden = plant === null;
  if (plant === null) return;
  const select = requireById(ids.select, HTMLSelectElement);
  const own =
    select.querySelector<HTMLOptionElement>('option[value="this"]') ?? new Option('', 'this');
  own.textContent = plant;
  const all =
    select.querySelector<HTMLOptionElement>('option[value="all"]') ??
    new Option(allPlantsText, 'all');
  if (own.parentElement !== select || all.parentElement !== select)
    select.replaceChildren(own, all);
  select.value = plants;
}
