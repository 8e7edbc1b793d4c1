import { describe, expect, it } from 'vitest';
import { defaultRecipe } from './recipes';
import {
  currentRecipe,
  currentScenarioKey,
  initialWholeChickenStandards,
  productRows,
  readWholeChickenInput,
} from './wholeChicken.model';

describe('whole chicken standards to calculation', () => {
  it('starts on the default scenario, whose recipe is the published one', () => {
    const standards = initialWholeChickenStandards();
    expect(currentScenarioKey(standards)).toBe('whole|whole|whole|skinless');
    expect(currentRecipe(standards)).toEqual(defaultRecipe());
  });

  it('lists the rows of the chosen forms and follows a changed quantity into the recipe', () => {
    const standards = initialWholeChickenStandards();
    standards.forms.but = 'sarma';
    standards.quantities.Sarma = '350';
    expect(productRows(standards).map((row) => [row.label, row.firstOfFamily])).toEqual([
      ['Baget', true],
      ['Sarma', false],
      ['Uçlu Kanat', true],
      ['Çorbalık', true],
      ['Kemiksiz Derisiz Göğüs', true],
    ]);
    const recipe = currentRecipe(standards);
    expect(recipe?.find((entry) => entry.label === 'Sarma')?.ratio).toBe(350 / 1845);
    expect(recipe?.reduce((sum, entry) => sum + entry.ratio, 0)).toBeCloseTo(1, 12);
  });

  it('names every field it cannot read and gives no input then', () => {
    const standards = initialWholeChickenStandards();
    standards.buyPrice = '1.234,5';
    standards.prices['Uçlu Kanat'] = '12 TL';
    const result = readWholeChickenInput(standards, 1);
    expect(result.input).toBeNull();
    expect(result.unreadable.map((field) => field.name)).toEqual([
      'Alış fiyatı',
      'Uçlu Kanat satış fiyatı',
    ]);
    expect(currentRecipe({ ...standards, weight: 'abc' })).toBeNull();
  });

  it('falls back to the default form for a stored form it does not know', () => {
    const standards = initialWholeChickenStandards();
    standards.forms.wing = 'retired-form';
    expect(currentScenarioKey(standards)).toBe('whole|whole|whole|skinless');
  });
});
