import { describe, expect, it } from 'vitest';
import {
  allScenarioKeys,
  families,
  parseScenarioKey,
  productionForm,
  type ProductLabel,
} from './catalogue';
import { defaultQuantities, standardBirdGrams } from './formGrams';
import { defaultRecipe, recipeFor, type CuttingRecipe, type ProductQuantities } from './recipes';

const defaultKey = 'whole|whole|whole|skinless';

// Summed left to right, as every consumer of a recipe adds it up.
const ratioSum = (recipe: CuttingRecipe): number =>
  recipe.reduce((sum, entry) => sum + entry.ratio, 0);

const gramsOf = (recipe: CuttingRecipe, birdGrams = standardBirdGrams): [ProductLabel, number][] =>
  recipe.map((entry) => [entry.label, Math.round(entry.ratio * birdGrams * 1e6) / 1e6]);

describe('cutting recipes', () => {
  it('gives the published default recipe, exactly', () => {
    const recipe = defaultRecipe();
    expect(recipe).toEqual([
      { label: 'Kalçalı But', ratio: 0.4065040650406504 },
      { label: 'Uçlu Kanat', ratio: 0.0948509485094851 },
      { label: 'Çorbalık', ratio: 0.06775067750677506 },
      { label: 'Kemiksiz Derisiz Göğüs', ratio: 0.35501355013550134 },
      { label: 'Kemik', ratio: 0.07588075880758807 },
    ]);
    expect(ratioSum(recipe)).toBe(1);
    expect(gramsOf(recipe)).toEqual([
      ['Kalçalı But', 750],
      ['Uçlu Kanat', 175],
      ['Çorbalık', 125],
      ['Kemiksiz Derisiz Göğüs', 655],
      ['Kemik', 140],
    ]);
    expect(recipeFor(defaultKey, defaultQuantities(), 1845)).toEqual(recipe);
  });

  it.each<[string, [ProductLabel, number][]]>([
    [
      'special|split|whole|diced',
      [
        ['Spesiyal But', 560],
        ['Yemeklik', 150],
        ['Karışık Kanat', 150],
        ['Kanat Ucu', 25],
        ['Çorbalık', 125],
        ['Göğüs Kuşbaşı', 640],
        ['Kemik', 195],
      ],
    ],
    [
      'sarma|leafRoot|butterfly|skinOn',
      [
        ['Baget', 260],
        ['Sarma', 340],
        ['Yaprak Kanat', 70],
        ['Kök Kanat', 80],
        ['Kelebek', 110],
        ['Kemiksiz Derili Göğüs', 700],
        ['Kemik', 285],
      ],
    ],
    [
      'izgara|whole|whole|skinless',
      [
        ['Baget', 260],
        ['Izgara Tava', 430],
        ['Uçlu Kanat', 175],
        ['Çorbalık', 125],
        ['Kemiksiz Derisiz Göğüs', 655],
        ['Kemik', 200],
      ],
    ],
  ])('cuts %s into its forms’ products and the bone they leave', (key, grams) => {
    const recipe = recipeFor(key, defaultQuantities(), standardBirdGrams);
    expect(recipe && gramsOf(recipe)).toEqual(grams);
  });

  it('lists for every key its forms’ products then Kemik, summing to exactly 1', () => {
    const shared = new Map<ProductLabel, number>();
    for (const key of allScenarioKeys()) {
      const selection = parseScenarioKey(key);
      const recipe = recipeFor(key, defaultQuantities(), standardBirdGrams);
      if (selection === null || recipe === null) throw new Error(`No recipe for ${key}`);

      const products = families.flatMap(
        (family) => productionForm(family, selection[family])?.products ?? [],
      );
      expect(recipe.map((entry) => entry.label)).toEqual([...products, 'Kemik']);
      expect([key, ratioSum(recipe)]).toEqual([key, 1]);
      for (const { label, ratio } of recipe) {
        expect(ratio).toBeGreaterThanOrEqual(0);
        // A product has the same share in every scenario that yields it.
        if (label !== 'Kemik') expect(ratio).toBe(shared.get(label) ?? ratio);
        shared.set(label, ratio);
      }
    }
    expect(shared.get('Sarma')).toBe(340 / 1845);
    expect(shared.get('Pirzola')).toBe(340 / 1845);
    expect(shared.get('Baget')).toBe(260 / 1845);
    expect(shared.get('Yemeklik')).toBe(150 / 1845);
  });

  it('closes every recipe to exactly 1 for other birds and typed quantities', () => {
    const quantities: ProductQuantities = {
      ...defaultQuantities(),
      'Kalçalı But': 748.3,
      'Uçlu Kanat': 176.1,
      Baget: 261.7,
    };
    for (const birdGrams of [1705, 1705.1, 1800.7, 1845, 1999.9, 2000, 2345.6, 3500]) {
      for (const key of allScenarioKeys()) {
        const recipe = recipeFor(key, quantities, birdGrams);
        if (recipe === null) continue;
        expect([key, birdGrams, ratioSum(recipe)]).toEqual([key, birdGrams, 1]);
      }
    }
    const heavier = recipeFor(defaultKey, defaultQuantities(), 2000);
    expect(heavier && gramsOf(heavier, 2000).at(-1)).toEqual(['Kemik', 295]);
  });

  it('lets the products take the whole bird, leaving no bone', () => {
    const recipe = recipeFor(defaultKey, defaultQuantities(), 1705);
    expect(recipe?.at(-1)).toEqual({ label: 'Kemik', ratio: 0 });
    expect(recipe && ratioSum(recipe)).toBeCloseTo(1, 12);
  });

  it.each<[string, string, ProductQuantities, number]>([
    ['an unknown key', 'whole|whole|whole|whole', defaultQuantities(), 1845],
    ['an empty key', '', defaultQuantities(), 1845],
    ['a zero bird', defaultKey, defaultQuantities(), 0],
    ['a negative bird', defaultKey, defaultQuantities(), -1845],
    ['a NaN bird', defaultKey, defaultQuantities(), NaN],
    ['an infinite bird', defaultKey, defaultQuantities(), Infinity],
    ['products heavier than the bird', defaultKey, defaultQuantities(), 1704.9],
    ['a missing quantity', defaultKey, { 'Kalçalı But': 750 }, 1845],
    ['a negative quantity', defaultKey, { ...defaultQuantities(), Çorbalık: -1 }, 1845],
    ['a NaN quantity', defaultKey, { ...defaultQuantities(), Çorbalık: NaN }, 1845],
  ])('has no recipe for %s', (_case, key, quantities, birdGrams) => {
    expect(recipeFor(key, quantities, birdGrams)).toBeNull();
  });
});
