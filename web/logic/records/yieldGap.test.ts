import Big from 'big.js';
import { describe, expect, it } from 'vitest';
import { initialCostingStandards } from '../plant/initialStandards';
import type { CostingStandards } from '../plant/standards';
import { buildSavedShift, type SavedShift } from './savedShift';
import type { ShiftSummary } from './savedShift';
import {
  contraryValueNote,
  sampleShiftGap,
  savedShiftGap,
  summaryGap,
  type YieldGapValue,
} from './yieldGap';

// What the initial recipe expects of 700 kg whole chicken and 300 kg backless breast, as weighed.
const weighed = {
  'Kalçalı But': '290', // 284,553 expected: +5,447 kg × 95 TL
  'Uçlu Kanat': '66,4', // 66,396: +0,004 kg × 160 TL
  'Kemiksiz Derili Göğüs': '269,6', // 269,61 from the backless input: −0,01 kg × 185 TL
  'Kemiksiz Derisiz Göğüs': '250', // 248,509: +1,491 kg × 215 TL
  Çorbalık: '45', // 47,425: −2,425 kg × 30 TL
  Kemik: '79', // 83,507: −4,507 kg × 10 TL
};

function savedOf(
  amounts: Record<string, string>,
  change: (standards: CostingStandards) => void = () => undefined,
): SavedShift {
  const standards = initialCostingStandards();
  change(standards);
  const built = buildSavedShift(
    {
      date: '2026-11-11',
      shift: 'Gündüz',
      customer: '',
      crew: '',
      note: '',
      wholeText: '700',
      backlessText: '300',
      amounts,
    },
    standards,
    'saved',
    '1.2.3',
  );
  if (!built.ok) throw new Error(built.message);
  return built.payload;
}

const gapOf = (
  amounts: Record<string, string>,
  change?: (standards: CostingStandards) => void,
): YieldGapValue => savedShiftGap(savedOf(amounts, change));

const tl = (value: Big | null | undefined): string | null =>
  value === null || value === undefined ? null : value.toFixed(2);

function shown(gap: YieldGapValue) {
  return {
    products: Object.fromEntries(gap.products.map((product) => [product.label, tl(product.value)])),
    total: tl(gap.total),
    worst: gap.worst?.label ?? null,
    unpriced: gap.unpriced,
  };
}

describe('the value of a saved shift’s yield gap', () => {
  it.each([
    {
      case: 'every product weighed',
      amounts: weighed,
      products: {
        'Kalçalı But': '517.48',
        'Uçlu Kanat': '0.69',
        'Kemiksiz Derili Göğüs': '-1.85',
        'Kemiksiz Derisiz Göğüs': '320.46',
        Çorbalık: '-72.76',
        // Less bone than expected is good workmanship, yet bone not sold: the kilograms decide.
        Kemik: '-45.07',
      },
      total: '718.95',
      worst: 'Çorbalık',
    },
    {
      case: 'more bone than expected is bone sold',
      amounts: { ...weighed, Kemik: '90' },
      products: { Kemik: '64.93' },
      total: '828.95',
      worst: 'Çorbalık',
    },
    {
      case: 'an incomplete record counts the weighed products only',
      amounts: { 'Kalçalı But': '290', 'Kemiksiz Derili Göğüs': '269,6' },
      products: { 'Kalçalı But': '517.48', 'Kemiksiz Derili Göğüs': '-1.85' },
      total: '515.63',
      worst: 'Kemiksiz Derili Göğüs',
    },
    {
      case: 'every product above expectation has no worst',
      amounts: { 'Kalçalı But': '290', 'Uçlu Kanat': '66,4' },
      products: { 'Kalçalı But': '517.48', 'Uçlu Kanat': '0.69' },
      total: '518.17',
      worst: null,
    },
    {
      case: 'nothing weighed has no value at all',
      amounts: {},
      products: {},
      total: null,
      worst: null,
    },
  ])('$case', ({ amounts, products, total, worst }) => {
    const gap = shown(gapOf(amounts));
    expect(gap.products).toMatchObject(products);
    expect({ total: gap.total, worst: gap.worst }).toEqual({ total, worst });
    expect(gap.unpriced).toEqual([]);
  });

  it('leaves a product without a price out of the total and names it', () => {
    const gap = shown(
      gapOf(weighed, (standards) => {
        standards.whole.prices['Çorbalık'] = '';
      }),
    );
    expect(gap.products['Çorbalık']).toBeNull();
    expect(gap.unpriced).toEqual(['Çorbalık']);
    // 718,95 without Çorbalık's −72,76; the worst is now the bone.
    expect({ total: gap.total, worst: gap.worst }).toEqual({ total: '791.72', worst: 'Kemik' });
  });

  it('prices bone from both inputs by the kilograms each gives', () => {
    // Whole chicken bone 53,117 kg at 10 TL and backless bone 30,39 kg at 20 TL: 13,639 TL/kg.
    const gap = shown(
      gapOf(weighed, (standards) => {
        standards.backless.bonePrice = '20,00';
      }),
    );
    expect(gap.products.Kemik).toBe('-61.47');
  });

  it('uses the prices the shift was saved with, not later ones', () => {
    let standards = initialCostingStandards();
    const saved = savedOf(weighed, (values) => {
      standards = values;
    });
    standards.whole.prices['Kalçalı But'] = '500,00';
    expect(tl(savedShiftGap(saved).total)).toBe('718.95');
  });
});

describe('the value of a saved shift’s yield gap is exact', () => {
  // 300 kg backless breast expects 269,61 kg of its product (185 TL/kg) and 30,39 kg of bone
  // (10 TL/kg); the binary fractions the record's rows hold made these drift.
  it.each([
    {
      case: 'a value that floating point kept as −597,49999999999983',
      amounts: { 'Kemiksiz Derili Göğüs': '266,11', Kemik: '35,39' },
      exact: '-597.5',
      shown: '-597.50',
    },
    {
      case: 'a half kuruş that floating point rounded the wrong way (−508,16)',
      amounts: { 'Kemiksiz Derili Göğüs': '267,049', Kemik: '26,952' },
      exact: '-508.165',
      shown: '-508.17',
    },
  ])('$case', ({ amounts, exact, shown: text }) => {
    const built = buildSavedShift(
      {
        date: '2026-11-11',
        shift: 'Gündüz',
        customer: '',
        crew: '',
        note: '',
        wholeText: '0',
        backlessText: '300',
        amounts,
      },
      initialCostingStandards(),
      'saved',
      '1.2.3',
    );
    if (!built.ok) throw new Error(built.message);
    expect(savedShiftGap(built.payload).total?.toFixed()).toBe(exact);
    expect(built.summary.yieldGap).toBe(exact);
    expect(savedShiftGap(built.payload).total?.round(2, 1).toFixed(2)).toBe(text);
  });
});

describe('a saved shift’s yield gap as its summary keeps it', () => {
  const entry = (kept: Partial<ShiftSummary>) => ({ summary: kept as ShiftSummary });
  it.each([
    {
      case: 'an exact value is read',
      kept: { yieldGap: '-508.165', yieldGapExact: true },
      read: '-508.165',
    },
    { case: 'no priced product has none', kept: { yieldGap: null }, read: null },
    // Valued again from the payload by the reader; the stored record is left as it was.
    {
      case: 'a value from before it was exact is not trusted',
      kept: { yieldGap: '-508.16499999999983' },
      read: undefined,
    },
    { case: 'a summary from before it held one has none', kept: {}, read: undefined },
  ] as const)('$case', ({ kept, read }) => {
    const value = summaryGap(entry(kept));
    expect(value === null || value === undefined ? value : value.toFixed()).toBe(read);
  });
});

describe('the value of a sample shift’s yield gap', () => {
  it('prices the first sample record of October at the initial standards', () => {
    // 919 kg: +7 × 95, −2 × 160, +11 × 195, −4 × 30, +3 × 185 (backless), −3 × 10 (bone).
    const gap = shown(sampleShiftGap(919));
    expect(sampleShiftGap(919).products.map((product) => tl(product.value))).toEqual([
      '665.00',
      '-320.00',
      '2145.00',
      '-120.00',
      '555.00',
      '-30.00',
    ]);
    expect({ total: gap.total, worst: gap.worst }).toEqual({
      total: '2895.00',
      worst: 'Uçlu Kanat',
    });
  });
});

describe('a product whose workmanship and value point opposite ways', () => {
  const big = (text: string | null) => (text === null ? null : new Big(text));
  it.each([
    [
      'no such product',
      [
        ['Kalçalı But', 'good', '12.50'],
        ['Baget', 'poor', '-3'],
      ],
      null,
    ],
    [
      'more bone than expected: poor, yet a gain',
      [
        ['Kemik', 'poor', '161.47'],
        ['Kemiksiz Derisiz Göğüs', 'poor', '-420'],
      ],
      'Kemik için az olan iyidir: beklenenden fazlası satış fiyatıyla artı değer görünse de daha değerli ürünlerden eksilen kilodur, bu yüzden işçilik iyi sayılmaz.',
    ],
    [
      'less than expected: good, yet worth less',
      [
        ['Yemeklik', 'good', '-4'],
        ['Kemik', 'good', '-2'],
        ['Kalçalı But', 'good', '5'],
      ],
      'Yemeklik ve Kemik için az olan iyidir: beklenenden az çıkması eksi değer görünse de o kilo daha değerli ürünlerde kalmıştır, bu yüzden işçilik iyi sayılır.',
    ],
    [
      'a value that shows as 0,00 or none',
      [
        ['Kemik', 'poor', '0.004'],
        ['Yemeklik', 'good', null],
      ],
      null,
    ],
  ] as const)('%s', (_, products, note) => {
    expect(
      contraryValueNote(
        products.map(([label, side, value]) => ({ label, side, value: big(value) })),
      ),
    ).toBe(note);
  });
});
