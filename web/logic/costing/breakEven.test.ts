import Big from 'big.js';
import { describe, expect, it } from 'vitest';
import { computeOperation, type OperationInput } from '../plant/monthlyOperation.calc';
import { profitFigures } from '../plant/profit';

const text = (value: Big | null): string | null => (value === null ? null : value.toString());

describe('break-even purchase price of a product page', () => {
  it.each([
    // sales, kg, labour TL/kg → break-even TL/kg ((S − L) ÷ kg)
    {
      case: 'a bird of the initial standards',
      sales: '245.225',
      kg: '1.845',
      labor: '3',
      price: '129.913279132791327913279132791328',
    },
    { case: 'a whole number', sales: '1300', kg: '10', labor: '2.5', price: '127.5' },
    {
      case: 'sales only just above labour',
      sales: '25.01',
      kg: '10',
      labor: '2.5',
      price: '0.001',
    },
    { case: 'sales equal to labour', sales: '25', kg: '10', labor: '2.5', price: null },
    { case: 'sales below labour', sales: '20', kg: '10', labor: '2.5', price: null },
    { case: 'nothing processed', sales: '0', kg: '0', labor: '2.5', price: null },
  ])('$case', ({ sales, kg, labor, price }) => {
    const figures = profitFigures(new Big(sales), new Big(kg), {
      buyPrice: new Big('100'),
      laborPerKg: new Big(labor),
    });
    expect(text(figures.breakEvenPerKg)).toBe(price);
  });

  it('leaves no profit after labour when the purchase is made at it', () => {
    const prices = { buyPrice: new Big('96.40'), laborPerKg: new Big('3.15') };
    const { breakEvenPerKg } = profitFigures(new Big('1300'), new Big('10'), prices);
    if (breakEvenPerKg === null) throw new Error('expected a break-even price');
    const atBreakEven = profitFigures(new Big('1300'), new Big('10'), {
      ...prices,
      buyPrice: breakEvenPerKg,
    });
    expect(atBreakEven.profit.minus(atBreakEven.labor).toString()).toBe('0');
    // Buying at it: the current purchase price is the break-even price.
    expect(atBreakEven.breakEvenPerKg?.eq(breakEvenPerKg)).toBe(true);
  });
});

describe('break-even purchase prices of the monthly plan', () => {
  const input: OperationInput = {
    wholeTargetKg: new Big('20000'),
    backlessTargetKg: new Big('10000'),
    electricity: new Big('18000'),
    supplies: new Big('12000'),
    salaryEnabled: true,
    salaries: new Big('30000'),
    pieceEnabled: false,
    pieceWorkers: 0,
    pieceRate: new Big('0'),
    extras: [],
    wholePurchasePerKg: new Big('100'),
    wholeSalesPerKg: new Big('130'),
    backlessPurchasePerKg: new Big('120'),
    backlessSalesPerKg: new Big('150'),
  };

  it('gives each input the price at which the operating profit is zero, the other price held', () => {
    // S = 2 600 000 + 1 500 000, E = 60 000: whole (4 100 000 − 60 000 − 1 200 000) ÷ 20 000,
    // backless (4 100 000 − 60 000 − 2 000 000) ÷ 10 000.
    const { breakEven } = computeOperation(input);
    expect(text(breakEven.whole)).toBe('142');
    expect(text(breakEven.backless)).toBe('204');
    for (const change of [
      { wholePurchasePerKg: new Big('142') },
      { backlessPurchasePerKg: new Big('204') },
    ]) {
      expect(computeOperation({ ...input, ...change }).operatingProfit?.toString()).toBe('0');
    }
  });

  it.each([
    {
      case: 'no whole chicken target',
      change: { wholeTargetKg: new Big('0') },
      whole: null,
      backless: '144',
    },
    {
      case: 'no backless target',
      change: { backlessTargetKg: new Big('0') },
      whole: '127',
      backless: null,
    },
    {
      case: 'a product page without sales',
      change: { backlessSalesPerKg: null },
      whole: null,
      backless: null,
    },
    {
      case: 'expenses larger than sales leave no price',
      change: { electricity: new Big('5000000') },
      whole: null,
      backless: null,
    },
  ])('$case', ({ change, whole, backless }) => {
    const { breakEven } = computeOperation({ ...input, ...change });
    expect({ whole: text(breakEven.whole), backless: text(breakEven.backless) }).toEqual({
      whole,
      backless,
    });
  });
});
