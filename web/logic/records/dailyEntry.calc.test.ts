import { describe, expect, it } from 'vitest';
import { backlessMode, type BacklessModeValue, type ProductLabel } from '../plant/catalogue';
import { expectedOutputs, type ExpectedOutput } from '../plant/expectedOutputs';
import { defaultRecipe } from '../plant/recipes';
import { formatKilograms } from '../formats';
import {
  expectedProductList,
  judgeDay,
  readInputWeights,
  type ComparisonRow,
  type ExpectedProduct,
} from './dailyEntry.calc';

function dayList(wholeText: string, backlessText: string, mode: BacklessModeValue = 'skinOn') {
  const weights = readInputWeights(wholeText, backlessText);
  if (weights === null) return null;
  const backless = backlessMode(mode);
  if (backless === null) throw new Error(`No backless mode ${mode}`);
  return expectedProductList(
    expectedOutputs(weights.wholeKg, weights.backlessKg, defaultRecipe(), backless),
  );
}

// A row as the table shows it.
const shown = (row: ComparisonRow): string[] => [
  row.groupLabel,
  row.label,
  row.expected === null ? '—' : formatKilograms(row.expected),
  row.entered === null ? '—' : formatKilograms(row.entered),
  row.difference === null ? '—' : formatKilograms(row.difference),
  row.chip.text,
];

const kg = (value: number | null): string => (value === null ? '—' : formatKilograms(value));

const otherProductsNote =
  'Diğer ürünlere girdiğiniz miktarlar çıkış toplamına eklenir; bu ürünler için beklenen miktar ve işçilik değerlendirmesi hesaplanmaz.';
const invalidNote =
  'Geçersiz miktarları düzeltin. Kilogramı sıfır veya pozitif bir sayı olarak yazın.';

describe('expected product list', () => {
  it('lists the catalogue in order and appends labels it lacks', () => {
    const list = expectedProductList([
      { label: 'Kemik', kg: 5 },
      { label: 'Kanat Derisi' as ProductLabel, kg: 2 },
    ]);
    expect(list).toHaveLength(22);
    expect(list.slice(0, 2)).toEqual([
      { label: 'Kalçalı But', group: 'but', groupLabel: 'But Grubu', expected: null },
      { label: 'Spesiyal But', group: 'but', groupLabel: 'But Grubu', expected: null },
    ]);
    expect(list.slice(-2)).toEqual([
      { label: 'Kemik', group: 'bone', groupLabel: 'Fire', expected: 5 },
      { label: 'Kanat Derisi', group: 'breast', groupLabel: 'Göğüs Grubu', expected: 2 },
    ]);
  });

  it.each<[string, string, { wholeKg: number; backlessKg: number } | null]>([
    ['700', '300', { wholeKg: 700, backlessKg: 300 }],
    ['', '', { wholeKg: 0, backlessKg: 0 }],
    ['500,5', '500.5', { wholeKg: 500.5, backlessKg: 500.5 }],
    ['-1', '300', null],
    ['700', '1.234,5', null],
    ['500,5 kg', '', null],
  ])('reads the weights %o and %o', (whole, backless, weights) => {
    expect(readInputWeights(whole, backless)).toEqual(weights);
  });
});

describe('comparison', () => {
  it.each<[string, string, string, BacklessModeValue, Record<string, string>, string[][], string]>([
    [
      'start-up day',
      '700',
      '300',
      'skinOn',
      {},
      [
        ['But Grubu', 'Kalçalı But', '284,553 kg', '—', '—', 'Giriş bekleniyor'],
        ['Kanat Grubu', 'Uçlu Kanat', '66,396 kg', '—', '—', 'Giriş bekleniyor'],
        ['Göğüs Grubu', 'Kemiksiz Derili Göğüs', '269,610 kg', '—', '—', 'Giriş bekleniyor'],
        ['Göğüs Grubu', 'Kemiksiz Derisiz Göğüs', '248,509 kg', '—', '—', 'Giriş bekleniyor'],
        ['Göğüs Grubu', 'Çorbalık', '47,425 kg', '—', '—', 'Giriş bekleniyor'],
        ['Fire', 'Kemik', '83,507 kg', '—', '—', 'Giriş bekleniyor'],
      ],
      '1.000,000 kg',
    ],
    [
      'skinless merges into the recipe labels',
      '700',
      '300',
      'skinless',
      {},
      [
        ['But Grubu', 'Kalçalı But', '284,553 kg', '—', '—', 'Giriş bekleniyor'],
        ['Kanat Grubu', 'Uçlu Kanat', '66,396 kg', '—', '—', 'Giriş bekleniyor'],
        ['Göğüs Grubu', 'Kemiksiz Derisiz Göğüs', '497,239 kg', '—', '—', 'Giriş bekleniyor'],
        ['Göğüs Grubu', 'Çorbalık', '47,425 kg', '—', '—', 'Giriş bekleniyor'],
        ['Fire', 'Kemik', '104,387 kg', '—', '—', 'Giriş bekleniyor'],
      ],
      '1.000,000 kg',
    ],
    [
      'entries, an uncompared product, a 0 kg entry and blank text',
      '700',
      '300',
      'skinOn',
      { 'Kalçalı But': '12,5', Baget: '10', 'Uçlu Kanat': '0', Çorbalık: '  ', Kelebek: '' },
      [
        ['But Grubu', 'Kalçalı But', '284,553 kg', '12,500 kg', '-272,053 kg', 'Girildi'],
        ['But Grubu', 'Baget', '—', '10,000 kg', '—', 'Karşılaştırma yok'],
        ['Kanat Grubu', 'Uçlu Kanat', '66,396 kg', '0,000 kg', '-66,396 kg', 'Girildi'],
        ['Göğüs Grubu', 'Kemiksiz Derili Göğüs', '269,610 kg', '—', '—', 'Giriş bekleniyor'],
        ['Göğüs Grubu', 'Kemiksiz Derisiz Göğüs', '248,509 kg', '—', '—', 'Giriş bekleniyor'],
        ['Göğüs Grubu', 'Çorbalık', '47,425 kg', '—', '—', 'Giriş bekleniyor'],
        ['Fire', 'Kemik', '83,507 kg', '—', '—', 'Giriş bekleniyor'],
      ],
      '1.000,000 kg',
    ],
    [
      'both weights cleared',
      '',
      '',
      'skinOn',
      {},
      [
        ['But Grubu', 'Kalçalı But', '0,000 kg', '—', '—', 'Giriş bekleniyor'],
        ['Kanat Grubu', 'Uçlu Kanat', '0,000 kg', '—', '—', 'Giriş bekleniyor'],
        ['Göğüs Grubu', 'Kemiksiz Derili Göğüs', '0,000 kg', '—', '—', 'Giriş bekleniyor'],
        ['Göğüs Grubu', 'Kemiksiz Derisiz Göğüs', '0,000 kg', '—', '—', 'Giriş bekleniyor'],
        ['Göğüs Grubu', 'Çorbalık', '0,000 kg', '—', '—', 'Giriş bekleniyor'],
        ['Fire', 'Kemik', '0,000 kg', '—', '—', 'Giriş bekleniyor'],
      ],
      '0,000 kg',
    ],
  ])('%s', (_name, whole, backless, mode, entered, rows, total) => {
    const list = dayList(whole, backless, mode);
    const weights = readInputWeights(whole, backless);
    const day = judgeDay(list, entered, weights && weights.wholeKg + weights.backlessKg);
    expect(day.rows.map(shown)).toEqual(rows);
    expect([kg(day.totalInput), kg(day.expectedTotal)]).toEqual([total, total]);
    const output = day.rows.reduce((sum, row) => sum + (row.entered ?? 0), 0);
    expect(day.enteredOutput).toBe(output);
  });

  it.each<[string, number | null, boolean, string]>([
    ['12,5', 12.5, false, 'Girildi'],
    ['500,5', 500.5, false, 'Girildi'],
    ['500.5', 500.5, false, 'Girildi'],
    [' 0 ', 0, false, 'Girildi'],
    ['500,5 kg', null, true, 'Geçersiz miktar'],
    ['-3', null, true, 'Geçersiz miktar'],
  ])('reads the entry %o', (text, entered, invalid, chip) => {
    const day = judgeDay(dayList('700', '300'), { 'Kalçalı But': text, Baget: '10' }, 1000);
    const row = day.rows[0];
    expect([row?.entered, row?.invalid, row?.chip.text]).toEqual([entered, invalid, chip]);
    expect(row?.chip.className).toBe(invalid ? 'missing' : 'neutral');
    expect([day.enteredOutput, day.hasInvalid]).toEqual([(entered ?? 0) + 10, invalid]);
    expect(day.noteLine).toBe(invalid ? invalidNote : otherProductsNote);
  });

  it('has no list, no totals and nothing to judge when a weight is unreadable', () => {
    const list = dayList('1.234,5', '300');
    expect(list).toBeNull();
    expect(judgeDay(list, { 'Kalçalı But': '12,5' }, null)).toEqual({
      rows: [],
      totalInput: null,
      expectedTotal: null,
      enteredOutput: 0,
      hasInvalid: false,
      noteLine: otherProductsNote,
      balance: null,
      score: null,
      overall: { text: 'Eksik veri', className: 'missing' },
      assessment: [
        {
          text: 'Değerlendirme için üretilen ürünler ile Kemik / Fire miktarını eksiksiz girin.',
          className: 'missing',
        },
        {
          text: 'Giriş miktarlarını sıfır veya pozitif bir sayı olarak yazın.',
          className: 'missing',
        },
      ],
    });
  });
});

// 100 kg expected of each, so an entry is its own deviation from 100 %.
const judgedOutputs: ExpectedOutput[] = [
  { label: 'Kalçalı But', kg: 100 },
  { label: 'Yemeklik', kg: 100 },
  { label: 'But Yağı', kg: 100 },
  { label: 'Kemik', kg: 100 },
];

describe('workmanship', () => {
  it.each<[ProductLabel, string, string | null, number | null]>([
    ['Kalçalı But', '105', 'Çok iyi işçilik', 5],
    ['Kalçalı But', '104,99', 'İyi işçilik', 4.99],
    ['Kalçalı But', '102,5', 'İyi işçilik', 2.5],
    ['Kalçalı But', '102,49', 'Orta işçilik', 2.49],
    ['Kalçalı But', '100', 'Orta işçilik', 0],
    ['Kalçalı But', '97,51', 'Orta işçilik', -2.49],
    ['Kalçalı But', '97,5', 'Zayıf işçilik', -2.5],
    ['Kalçalı But', '95,01', 'Zayıf işçilik', -4.99],
    ['Kalçalı But', '95', 'Kötü işçilik', -5],
    ['Yemeklik', '95', 'Çok iyi işçilik', -5],
    ['Yemeklik', '97,5', 'İyi işçilik', -2.5],
    ['Yemeklik', '105', 'Kötü işçilik', 5],
    ['Kemik', '96', 'İyi işçilik', -4],
    ['Kemik', '102,5', 'Zayıf işçilik', 2.5],
    ['But Yağı', '150', null, null],
  ])('judges %s at %s kg of 100 kg', (label, text, verdict, deviation) => {
    const day = judgeDay(expectedProductList(judgedOutputs), { [label]: text }, 400);
    const row = day.rows.find((candidate) => candidate.label === label);
    expect(row?.verdict?.text ?? null).toBe(verdict);
    expect(row?.verdict?.deviationPercent ?? null).toBe(deviation);
  });

  it('gives no verdict without an expected amount above 0', () => {
    const list = expectedProductList([{ label: 'Kalçalı But', kg: 0 }]);
    const day = judgeDay(list, { 'Kalçalı But': '5', Baget: '5' }, 0);
    expect(day.rows.map((row) => [row.chip.text, row.verdict])).toEqual([
      ['Girildi', null],
      ['Karşılaştırma yok', null],
    ]);
  });
});

describe('day judgement', () => {
  const twoProducts = expectedProductList([
    { label: 'Kalçalı But', kg: 100 },
    { label: 'Kemik', kg: 100 },
  ]);

  it.each<[string, string, string, string, number, string, string]>([
    // Points: Orta 75 + Orta 75 → 75; balance 0 % → 100; 52,5 + 30 = 82,5 → 83.
    ['100', '100', '0,000 kg (%0,00)', 'good', 83, 'İyi', 'good-light'],
    ['106', '94', '0,000 kg (%0,00)', 'good', 100, 'Çok iyi', 'good'],
    // Orta 75, İyi 90 → 82,5; -2 % → 80 points; 57,75 + 24 = 81,75.
    ['100', '96', '-4,000 kg (%2,00)', 'warn', 82, 'İyi', 'good-light'],
    // 75 and 75; +1 % → 90 points; 52,5 + 27 = 79,5 rounds up.
    ['101', '101', '+2,000 kg (%1,00)', 'good', 80, 'İyi', 'good-light'],
    ['90', '100', '-10,000 kg (%5,00)', 'bad', 50, 'Kötü', 'bad'],
    // Beyond 10 % the balance gives nothing: 87,5 × 0,7.
    ['130', '100', '+30,000 kg (%15,00)', 'bad', 61, 'Zayıf', 'bad-orange'],
  ])('scores leg %s kg and bone %s kg', (leg, bone, balance, balanceClass, score, overall, cls) => {
    const day = judgeDay(twoProducts, { 'Kalçalı But': leg, Kemik: bone }, 200);
    expect([day.balance?.text, day.balance?.className]).toEqual([balance, balanceClass]);
    expect([day.score, day.overall.text, day.overall.className]).toEqual([score, overall, cls]);
  });

  it('scores a start-up day entered exactly as expected', () => {
    const list = dayList('700', '300');
    const entered = Object.fromEntries(
      (list ?? []).flatMap((p: ExpectedProduct) =>
        p.expected ? [[p.label, String(p.expected)]] : [],
      ),
    );
    const day = judgeDay(list, entered, 1000);
    expect(day.rows.every((row) => row.verdict?.text === 'Orta işçilik')).toBe(true);
    expect([day.balance?.text, day.score, day.overall.text]).toEqual([
      '0,000 kg (%0,00)',
      83,
      'İyi',
    ]);
  });

  it.each<[string, Record<string, string>, string | null, string, string[]]>([
    [
      'nothing entered',
      {},
      null,
      'missing',
      [
        'Değerlendirme için üretilen ürünler ile Kemik / Fire miktarını eksiksiz girin.',
        'Beklenen 2 ürünün 2 tanesi henüz girilmedi.',
        'Kemik / Fire miktarını da kayda dahil edin; böylece giriş ve kayıtlı çıkış dengesi görülebilir.',
      ],
    ],
    [
      'bone awaited',
      { 'Kalçalı But': '98,5' },
      '-101,500 kg (%50,75)',
      'bad',
      [
        'Değerlendirme için üretilen ürünler ile Kemik / Fire miktarını eksiksiz girin.',
        'Beklenen 2 ürünün 1 tanesi henüz girilmedi.',
        'Kemik / Fire miktarını da kayda dahil edin; böylece giriş ve kayıtlı çıkış dengesi görülebilir.',
      ],
    ],
    [
      'an invalid amount',
      { 'Kalçalı But': '100', Kemik: '1 00' },
      '-100,000 kg (%50,00)',
      'bad',
      [
        'Değerlendirme için üretilen ürünler ile Kemik / Fire miktarını eksiksiz girin.',
        'Geçersiz miktarları düzeltin.',
        'Kemik / Fire miktarını da kayda dahil edin; böylece giriş ve kayıtlı çıkış dengesi görülebilir.',
      ],
    ],
  ])('holds the score back with %s', (_name, entered, balance, balanceClass, items) => {
    const day = judgeDay(twoProducts, entered, 200);
    expect([day.score, day.overall]).toEqual([null, { text: 'Eksik veri', className: 'missing' }]);
    expect(day.balance?.text ?? null).toBe(balance);
    if (day.balance !== null) expect(day.balance.className).toBe(balanceClass);
    expect(day.assessment.map((item) => item.text)).toEqual(items);
  });

  it('names the best and the weakest product and the balance of a complete day', () => {
    const day = judgeDay(twoProducts, { 'Kalçalı But': '106', Kemik: '96' }, 200);
    expect(day.assessment).toEqual([
      {
        text: 'En iyi sonuç: Kalçalı But, beklenenden %6,0 fazla (Çok iyi işçilik).',
        className: 'good',
      },
      {
        text: 'En zayıf sonuç: Kemik, beklenenden %4,0 az (İyi işçilik).',
        className: 'good-light',
      },
      { text: 'Giriş ile kayıtlı çıkış arasında %1,0 fark var.', className: 'good' },
    ]);
  });

  it('reminds of the bone weight when a complete day lacks it', () => {
    const list = expectedProductList([
      { label: 'Kalçalı But', kg: 100 },
      { label: 'Kemik', kg: 0 },
    ]);
    const day = judgeDay(list, { 'Kalçalı But': '100' }, 100);
    expect(day.score).toBe(83);
    expect(day.assessment.map((item) => item.text)).toEqual([
      'En iyi sonuç: Kalçalı But, beklenen kadar (Orta işçilik).',
      'Giriş ile kayıtlı çıkış arasında %0,0 fark var.',
      'Kemik / Fire miktarını da kayda dahil edin; böylece giriş ve kayıtlı çıkış dengesi görülebilir.',
    ]);
  });
});
