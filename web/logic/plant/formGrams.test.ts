import { describe, expect, it } from 'vitest';
import {
  defaultForms,
  families,
  productGroups,
  productionForms,
  type FamilyId,
  type ProductionForm,
  type ProductLabel,
} from './catalogue';
import { defaultQuantities, formLossGrams, standardBirdGrams } from './formGrams';

const quantities: Readonly<Partial<Record<ProductLabel, number>>> = defaultQuantities();

// Products plus own loss of one form, in grams per standard bird.
function formWeight(family: FamilyId, form: ProductionForm): number {
  const products = form.products.reduce((sum, label) => sum + (quantities[label] ?? NaN), 0);
  return products + lossOf(family, form);
}

function lossOf(family: FamilyId, form: ProductionForm): number {
  return formLossGrams(family, form.value);
}

describe('form gram table', () => {
  it('cuts the standard bird into the published default parts with no form loss', () => {
    expect(standardBirdGrams).toBe(1845);
    const defaults = families.map((family) => {
      const form = productionForms[family].find((f) => f.value === defaultForms[family]);
      return form === undefined
        ? []
        : [form.products, formWeight(family, form), lossOf(family, form)];
    });
    expect(defaults).toEqual([
      [['Kalçalı But'], 750, 0],
      [['Uçlu Kanat'], 175, 0],
      [['Çorbalık'], 125, 0],
      [['Kemiksiz Derisiz Göğüs'], 655, 0],
    ]);
  });

  it.each<[FamilyId, number]>([
    ['but', 750],
    ['wing', 175],
    ['soup', 125],
  ])('makes every %s form weigh %i g with its own loss', (family, grams) => {
    for (const form of productionForms[family]) {
      expect([form.value, formWeight(family, form)]).toEqual([form.value, grams]);
      expect(lossOf(family, form)).toBeGreaterThanOrEqual(0);
    }
  });

  it('leaves breast loss to the remainder of the bird', () => {
    const grams = productionForms.breast.map((form) => [
      form.value,
      formWeight('breast', form),
      lossOf('breast', form),
    ]);
    expect(grams).toEqual([
      ['skinOn', 700, 0],
      ['skinless', 655, 0],
      ['diced', 640, 0],
    ]);
  });

  it('gives one weight per product label, the rolled leg 340 g for Sarma and Pirzola', () => {
    const formProducts = new Set(
      families.flatMap((family) => productionForms[family].flatMap((form) => form.products)),
    );
    const catalogued = productGroups.flatMap((group) => group.products);
    expect(new Set(Object.keys(quantities))).toEqual(formProducts);
    expect(catalogued.filter((label) => !formProducts.has(label))).toEqual(['But Yağı', 'Kemik']);
    expect([quantities.Sarma, quantities.Pirzola, quantities.Baget, quantities.Yemeklik]).toEqual([
      340, 340, 260, 150,
    ]);
    for (const grams of Object.values(quantities)) {
      expect(Number.isInteger(grams) && grams > 0).toBe(true);
    }
  });

  it('hands out a fresh copy every time', () => {
    const copy = defaultQuantities();
    copy['Kalçalı But'] = 1;
    expect(defaultQuantities()['Kalçalı But']).toBe(750);
  });
});
