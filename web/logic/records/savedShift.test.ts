import Big from 'big.js';
import { describe, expect, it } from 'vitest';
import { initialCostingStandards } from '../plant/initialStandards';
import type { CostingStandards } from '../plant/standards';
import { formatKilograms, formatMoney } from '../formats';
import {
  buildSavedShift,
  correctPurchase,
  currentFinance,
  shiftSummary,
  withCorrection,
  type DayEntry,
  type SavedShift,
} from './savedShift';

// The six products the initial recipe expects of 700 kg and 300 kg, as a plant would weigh them.
const completeAmounts = {
  'Kalçalı But': '290',
  'Uçlu Kanat': '66,4',
  'Kemiksiz Derili Göğüs': '269,6',
  'Kemiksiz Derisiz Göğüs': '250',
  Çorbalık: '45',
  Kemik: '79',
};

const day = (change: Partial<DayEntry> = {}): DayEntry => ({
  date: '2026-11-11',
  shift: 'Gündüz',
  customer: ' Merkez Bayi ',
  crew: 'A Ekibi',
  note: 'Tartı kontrol edildi.',
  wholeText: '700',
  backlessText: '300',
  amounts: completeAmounts,
  ...change,
});

function saved(
  entry: DayEntry,
  standards: CostingStandards = initialCostingStandards(),
): SavedShift {
  const built = buildSavedShift(entry, standards, 'saved', '1.2.3');
  if (!built.ok) throw new Error(built.message);
  return built.payload;
}

const money = (text: string): string => formatMoney(new Big(text));

describe('a saved day', () => {
  it('keeps what was typed and the standards, and computes the day by them', () => {
    const standards = initialCostingStandards();
    const built = buildSavedShift(
      day({ amounts: { ...completeAmounts, Baget: '', 'But Yağı': ' ' } }),
      standards,
      'saved',
      '1.2.3',
    );
    if (!built.ok) throw new Error(built.message);
    const { payload, summary } = built;
    // A later change of the standards must not reach the record.
    standards.whole.buyPrice = '999';

    expect(payload).toMatchObject({
      method: 2,
      programVersion: '1.2.3',
      customer: 'Merkez Bayi',
      crew: 'A Ekibi',
      note: 'Tartı kontrol edildi.',
      typed: { wholeKg: '700', backlessKg: '300', amounts: completeAmounts },
      standardsSource: 'saved',
    });
    expect(payload.standards.whole.buyPrice).toBe('103,00');
    expect(payload.result).toMatchObject({
      scenarioKey: 'whole|whole|whole|skinless',
      backlessMode: 'skinOn',
      laborOption: { salaryEnabled: true, pieceEnabled: true },
      inputKg: '1000',
      purchase: '112900',
      prices: { wholePurchasePerKg: '103', backlessPurchasePerKg: '136' },
      month: { expenses: '258672.2875', labor: '220672.2875', targetKg: '49512.61' },
    });
    expect(
      payload.result.rows.map((row) => [row.label, formatKilograms(row.expected ?? NaN)]),
    ).toEqual([
      ['Kalçalı But', '284,553 kg'],
      ['Uçlu Kanat', '66,396 kg'],
      ['Kemiksiz Derili Göğüs', '269,610 kg'],
      ['Kemiksiz Derisiz Göğüs', '248,509 kg'],
      ['Çorbalık', '47,425 kg'],
      ['Kemik', '83,507 kg'],
    ]);
    expect(payload.result.score).not.toBeNull();
    expect(built.incomplete).toBe(false);
    // 700 × 132,913… + 300 × 167,2725; the month's 258.672,29 TL over 49.512,61 kg, for 1.000 kg.
    expect(
      [
        payload.result.revenue,
        payload.result.expense,
        payload.result.labor,
        payload.result.profit,
      ].map(money),
    ).toEqual(['143.221,05 TL', '5.224,37 TL', '4.456,89 TL', '25.096,67 TL']);
    expect(summary).toEqual({
      method: 2,
      inputKg: '1000',
      wholeKg: '700',
      backlessKg: '300',
      score: payload.result.score,
      customer: 'Merkez Bayi',
      crew: 'A Ekibi',
      corrected: false,
      purchase: '112900',
      revenue: payload.result.revenue,
      labor: payload.result.labor,
      expense: payload.result.expense,
      profit: payload.result.profit,
      // Kept beside the figures so a month's shifts are ranked without their payloads; exact to
      // the 30 places a quotient keeps (the true value repeats 0460704607).
      yieldGap: '718.95460704607046070460704607039',
      yieldGapExact: true,
    });
  });

  it('shares an extra expense and per-kg labour alone over the day by the monthly target', () => {
    const standards = initialCostingStandards();
    standards.operation.salaryEnabled = false;
    standards.operation.extras = [{ id: 'kira', name: 'Kira', amount: '10000' }];
    const { result } = saved(day(), standards);
    // Three per-kg workers at 5 TL share the whole target: 5 TL/kg of labour.
    expect(result.laborOption).toEqual({ salaryEnabled: false, pieceEnabled: true });
    expect(result.month.expenses).toBe('295563.05');
    expect([result.labor, result.expense].map(money)).toEqual(['5.000,00 TL', '5.969,45 TL']);
    expect(
      new Big(result.profit).eq(
        new Big(result.revenue).minus(result.purchase).minus(result.expense),
      ),
    ).toBe(true);
  });

  it('follows the skinless backless mode into the expected outputs and the sales', () => {
    const standards = initialCostingStandards();
    standards.backless.mode = 'skinless';
    const { result } = saved(day({ amounts: {} }), standards);
    expect(result.backlessMode).toBe('skinless');
    expect(result.rows.map((row) => [row.label, formatKilograms(row.expected ?? NaN)])).toEqual([
      ['Kalçalı But', '284,553 kg'],
      ['Uçlu Kanat', '66,396 kg'],
      ['Kemiksiz Derisiz Göğüs', '497,239 kg'],
      ['Çorbalık', '47,425 kg'],
      ['Kemik', '104,387 kg'],
    ]);
    expect(result.prices.backlessSalesPerKg).not.toBe(
      saved(day({ amounts: {} })).result.prices.backlessSalesPerKg,
    );
  });

  it('saves an incomplete product record without a score', () => {
    const built = buildSavedShift(
      day({ amounts: { 'Kalçalı But': '290' } }),
      initialCostingStandards(),
      'initial',
      '1.2.3',
    );
    expect(built.ok && built.incomplete).toBe(true);
    expect(built.ok && built.payload.result.score).toBeNull();
    expect(built.ok && built.summary.score).toBeNull();
  });

  const unusable = initialCostingStandards();
  unusable.operation.electricity = '18.000,5';
  it.each<[string, Partial<DayEntry>, string, CostingStandards?]>([
    ['an empty date', { date: '' }, 'Çalışma tarihi okunamadı.'],
    ['an impossible date', { date: '2026-02-30' }, 'Çalışma tarihi okunamadı.'],
    ['an unknown shift', { shift: 'Sabah' }, 'Vardiya okunamadı.'],
    [
      'an unreadable weight',
      { wholeText: '1.234,5' },
      'İri piliç veya sırtsız göğüs girişi okunamadı.',
    ],
    ['a negative weight', { backlessText: '-5' }, 'İri piliç veya sırtsız göğüs girişi okunamadı.'],
    ['no input at all', { wholeText: '', backlessText: '0' }, 'Kaydedilecek giriş yok.'],
    [
      'invalid amounts',
      { amounts: { ...completeAmounts, Baget: '10 kg', Kemik: 'abc' } },
      'Geçersiz ürün miktarı: Baget, Kemik.',
    ],
    [
      'standards that give no month',
      {},
      'Kayıtlı standartlarla bu günün sonucu hesaplanamıyor (aylık hedef kilogram ve giderler).',
      unusable,
    ],
  ])('refuses %s', (_, change, message, standards) => {
    const built = buildSavedShift(
      day(change),
      standards ?? initialCostingStandards(),
      'saved',
      '1',
    );
    expect(built.ok).toBe(false);
    expect(!built.ok && built.message).toContain(message);
  });
});

describe('a purchase price correction', () => {
  it('changes only the purchase and profit, and a second correction undoes the first', () => {
    const shift = saved(day());
    const first = correctPurchase(shift, '100', '130,5', new Date('2026-11-12T08:00:00Z'));
    if (!first.ok) throw new Error(first.message);
    // 700 × 100 + 300 × 130,5 against 112.900: 3.750 TL less purchase, 3.750 TL more profit.
    expect(first.correction).toMatchObject({
      at: '2026-11-12T08:00:00.000Z',
      wholePurchasePerKg: '100',
      backlessPurchasePerKg: '130.5',
      previousPurchase: '112900',
      purchase: '109150',
    });
    expect([first.purchaseChange, first.profitChange]).toEqual(['-3750', '3750']);
    const corrected = withCorrection(shift, first.correction);
    expect(currentFinance(corrected)).toEqual({
      ...currentFinance(shift),
      purchase: '109150',
      profit: new Big(shift.result.profit).plus(3750).toString(),
    });
    expect(shiftSummary(corrected).corrected).toBe(true);
    // The first prices stay in the record.
    expect(corrected.result.prices.wholePurchasePerKg).toBe('103');

    const back = correctPurchase(corrected, '103', '136', new Date('2026-11-13T08:00:00Z'));
    if (!back.ok) throw new Error(back.message);
    expect(currentFinance(withCorrection(corrected, back.correction))).toEqual(
      currentFinance(shift),
    );
  });

  it.each([
    ['', '136', 'Alış fiyatı okunamadı (bütün piliç).', false],
    ['103', '-1', 'Alış fiyatı okunamadı (sırtsız göğüs).', false],
    ['1.03,0', 'x', 'Alış fiyatı okunamadı (bütün piliç, sırtsız göğüs).', false],
    ['103,00', '136', 'Fiyatlar kayıttakiyle aynı', true],
  ])('refuses %j and %j', (whole, backless, message, unchanged) => {
    const outcome = correctPurchase(saved(day()), whole, backless, new Date());
    expect(outcome).toMatchObject({ ok: false, unchanged });
    expect(!outcome.ok && outcome.message).toContain(message);
  });
});
