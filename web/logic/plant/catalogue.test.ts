import { describe, expect, it } from 'vitest';
import {
  allScenarioKeys,
  backlessMode,
  backlessModes,
  defaultForms,
  families,
  familyOfProduct,
  initialBacklessMode,
  parseScenarioKey,
  productGroups,
  productionForm,
  productionForms,
  scenarioKey,
  type FamilyId,
  type ProductLabel,
} from './catalogue';

describe('product catalogue', () => {
  it('holds the four groups with their products in order', () => {
    expect(productGroups).toEqual([
      {
        id: 'but',
        label: 'But Grubu',
        products: [
          'Kalçalı But',
          'Spesiyal But',
          'Kemiksiz But',
          'Sarma',
          'Pirzola',
          'Izgara Tava',
          'Kalça Kuşbaşı',
          'Baget',
          'Yemeklik',
          'But Yağı',
        ],
      },
      {
        id: 'wing',
        label: 'Kanat Grubu',
        products: ['Uçlu Kanat', 'Karışık Kanat', 'Yaprak Kanat', 'Kök Kanat', 'Kanat Ucu'],
      },
      {
        id: 'breast',
        label: 'Göğüs Grubu',
        products: [
          'Kemiksiz Derili Göğüs',
          'Kemiksiz Derisiz Göğüs',
          'Göğüs Kuşbaşı',
          'Çorbalık',
          'Kelebek',
        ],
      },
      { id: 'bone', label: 'Fire', products: ['Kemik'] },
    ]);
  });

  it('offers every family its forms in order, each yielding catalogue products', () => {
    const table = families.flatMap((family) =>
      productionForms[family].map((form) => [family, form.value, form.optionText, form.products]),
    );
    expect(table).toEqual([
      ['but', 'whole', 'Kalçalı But', ['Kalçalı But']],
      ['but', 'special', 'Spesiyal But + Yemeklik', ['Spesiyal But', 'Yemeklik']],
      ['but', 'split', 'Kemiksiz But + Yemeklik', ['Kemiksiz But', 'Yemeklik']],
      ['but', 'sarma', 'Baget + Sarma', ['Baget', 'Sarma']],
      ['but', 'pirzola', 'Baget + Pirzola', ['Baget', 'Pirzola']],
      ['but', 'izgara', 'Baget + Izgara Tava', ['Baget', 'Izgara Tava']],
      ['but', 'kusbasi', 'Kalça Kuşbaşı + Yemeklik', ['Kalça Kuşbaşı', 'Yemeklik']],
      ['wing', 'whole', 'Uçlu Kanat', ['Uçlu Kanat']],
      ['wing', 'split', 'Karışık Kanat + Uç', ['Karışık Kanat', 'Kanat Ucu']],
      ['wing', 'leafRoot', 'Yaprak + Kök Kanat', ['Yaprak Kanat', 'Kök Kanat']],
      ['soup', 'whole', 'Çorbalık', ['Çorbalık']],
      ['soup', 'butterfly', 'Kelebek', ['Kelebek']],
      ['breast', 'skinOn', 'Kemiksiz Derili Göğüs', ['Kemiksiz Derili Göğüs']],
      ['breast', 'skinless', 'Kemiksiz Derisiz Göğüs', ['Kemiksiz Derisiz Göğüs']],
      ['breast', 'diced', 'Göğüs Kuşbaşı', ['Göğüs Kuşbaşı']],
    ]);
  });

  it('names the default headings and bone sources as the page shows them', () => {
    const detail = (family: FamilyId): [string, string] => {
      const form = productionForm(family, defaultForms[family]);
      return [form?.headingDetail ?? '', form?.boneSource ?? ''];
    };
    expect(families.map(detail)).toEqual([
      ['Kalçalı But', 'But'],
      ['Uçlu Kanat', 'Kanat'],
      ['Çorbalık ve göğüs', 'Çorbalık'],
      ['Kemiksiz Derisiz Göğüs', 'Göğüs'],
    ]);
    expect(productionForm('but', 'sarma')?.headingDetail).toBe('Baget + Sarma');
    expect(productionForm('breast', 'whole')).toBeNull();
  });

  it.each<[ProductLabel, FamilyId | null]>([
    ['Kalçalı But', 'but'],
    ['Spesiyal But', 'but'],
    ['Kemiksiz But', 'but'],
    ['Sarma', 'but'],
    ['Pirzola', 'but'],
    ['Izgara Tava', 'but'],
    ['Kalça Kuşbaşı', 'but'],
    ['Baget', 'but'],
    ['Yemeklik', 'but'],
    ['But Yağı', 'but'],
    ['Uçlu Kanat', 'wing'],
    ['Karışık Kanat', 'wing'],
    ['Yaprak Kanat', 'wing'],
    ['Kök Kanat', 'wing'],
    ['Kanat Ucu', 'wing'],
    ['Çorbalık', 'soup'],
    ['Kelebek', 'soup'],
    ['Kemiksiz Derili Göğüs', 'breast'],
    ['Kemiksiz Derisiz Göğüs', 'breast'],
    ['Göğüs Kuşbaşı', 'breast'],
    ['Kemik', null],
  ])('puts %s in family %s', (label, family) => {
    expect(familyOfProduct(label)).toBe(family);
  });
});

describe('scenario keys', () => {
  it('keys the default forms as "whole|whole|whole|skinless"', () => {
    expect(scenarioKey(defaultForms)).toBe('whole|whole|whole|skinless');
    expect(parseScenarioKey('whole|whole|whole|skinless')).toEqual(defaultForms);
  });

  it('lists all 126 keys once, in form order, each parsing back to itself', () => {
    const keys = allScenarioKeys();
    expect(keys).toHaveLength(7 * 3 * 2 * 3);
    expect(new Set(keys).size).toBe(keys.length);
    expect(keys.slice(0, 4)).toEqual([
      'whole|whole|whole|skinOn',
      'whole|whole|whole|skinless',
      'whole|whole|whole|diced',
      'whole|whole|butterfly|skinOn',
    ]);
    expect(keys.at(-1)).toBe('kusbasi|leafRoot|butterfly|diced');
    for (const key of keys) {
      const selection = parseScenarioKey(key);
      expect(selection).not.toBeNull();
      if (selection !== null) expect(scenarioKey(selection)).toBe(key);
    }
  });

  it.each([
    '',
    'whole',
    'whole|whole|whole',
    'whole|whole|whole|skinless|',
    'whole|whole|whole|whole',
    'skinless|whole|whole|whole',
    'Whole|whole|whole|skinless',
    ' whole|whole|whole|skinless',
    'whole||whole|skinless',
    'whole,whole,whole,skinless',
    'leafRoot|whole|whole|skinless',
  ])('rejects the key %j', (key) => {
    expect(parseScenarioKey(key)).toBeNull();
  });
});

describe('backless modes', () => {
  it('yields skin-on and skinless breast, starting with skin-on', () => {
    expect(backlessModes).toEqual([
      { value: 'skinOn', label: 'Kemiksiz Derili Göğüs', ratio: 89.87 },
      { value: 'skinless', label: 'Kemiksiz Derisiz Göğüs', ratio: 82.91 },
    ]);
    expect(initialBacklessMode).toBe('skinOn');
    expect(backlessMode('skinless')?.ratio).toBe(82.91);
    expect(backlessMode('diced')).toBeNull();
  });
});
