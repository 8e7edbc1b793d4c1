import { describe, expect, it } from 'vitest';
import { backlessMode, type BacklessMode, type ProductLabel } from './catalogue';
import { expectedOutputs, type ExpectedOutput } from './expectedOutputs';
import { defaultRecipe } from './recipes';

const skinOn = backlessMode('skinOn') ?? fail('skinOn');
const skinless = backlessMode('skinless') ?? fail('skinless');

function fail(mode: string): never {
  throw new Error(`No backless mode ${mode}`);
}

// Rounded to grams, as the page shows kilograms.
const inGrams = (outputs: readonly ExpectedOutput[]): [ProductLabel, number][] =>
  outputs.map(({ label, kg }) => [label, Math.round(kg * 1000) / 1000]);

describe('expected outputs', () => {
  it.each<[BacklessMode, [ProductLabel, number][]]>([
    [
      skinOn,
      [
        ['Kalçalı But', 284.553],
        ['Uçlu Kanat', 66.396],
        ['Çorbalık', 47.425],
        ['Kemiksiz Derisiz Göğüs', 248.509],
        ['Kemik', 83.507],
        ['Kemiksiz Derili Göğüs', 269.61],
      ],
    ],
    [
      // The backless yield and bone merge into the recipe's own labels: five, not six.
      skinless,
      [
        ['Kalçalı But', 284.553],
        ['Uçlu Kanat', 66.396],
        ['Çorbalık', 47.425],
        ['Kemiksiz Derisiz Göğüs', 497.239],
        ['Kemik', 104.387],
      ],
    ],
  ])('cuts 700 kg whole and 300 kg backless in mode %o', (mode, grams) => {
    const outputs = expectedOutputs(700, 300, defaultRecipe(), mode);
    expect(inGrams(outputs)).toEqual(grams);
    expect(outputs.reduce((sum, { kg }) => sum + kg, 0)).toBeCloseTo(1000, 9);
  });

  it.each<[string, number, number, BacklessMode, [ProductLabel, number][]]>([
    [
      'nothing in lists every label at 0',
      0,
      0,
      skinOn,
      [
        ['Kalçalı But', 0],
        ['Uçlu Kanat', 0],
        ['Çorbalık', 0],
        ['Kemiksiz Derisiz Göğüs', 0],
        ['Kemik', 0],
        ['Kemiksiz Derili Göğüs', 0],
      ],
    ],
    [
      'a negative whole input adds only the backless outputs',
      -700,
      300,
      skinOn,
      [
        ['Kemiksiz Derili Göğüs', 269.61],
        ['Kemik', 30.39],
      ],
    ],
    [
      'a NaN whole input adds only the backless outputs',
      NaN,
      300,
      skinless,
      [
        ['Kemiksiz Derisiz Göğüs', 248.73],
        ['Kemik', 51.27],
      ],
    ],
    [
      'a negative backless input adds only the whole outputs',
      700,
      -300,
      skinless,
      [
        ['Kalçalı But', 284.553],
        ['Uçlu Kanat', 66.396],
        ['Çorbalık', 47.425],
        ['Kemiksiz Derisiz Göğüs', 248.509],
        ['Kemik', 53.117],
      ],
    ],
    ['infinite inputs add nothing', Infinity, -Infinity, skinOn, []],
    [
      'a yield above 100 adds no negative bone',
      0,
      10,
      { ...skinOn, ratio: 110 },
      [
        ['Kalçalı But', 0],
        ['Uçlu Kanat', 0],
        ['Çorbalık', 0],
        ['Kemiksiz Derisiz Göğüs', 0],
        ['Kemik', 0],
        ['Kemiksiz Derili Göğüs', 11],
      ],
    ],
  ])('%s', (_case, wholeKg, backlessKg, mode, grams) => {
    expect(inGrams(expectedOutputs(wholeKg, backlessKg, defaultRecipe(), mode))).toEqual(grams);
  });

  it('adds nothing, not −0, for a negative input on a zero share', () => {
    const recipe = [
      { label: 'Kalçalı But', ratio: 1 },
      { label: 'Kemik', ratio: 0 },
    ] as const;
    expect(expectedOutputs(-5, 0, recipe, skinOn)).toEqual([
      { label: 'Kemiksiz Derili Göğüs', kg: 0 },
      { label: 'Kemik', kg: 0 },
    ]);
  });
});
