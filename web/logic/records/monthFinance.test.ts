import { describe, expect, it } from 'vitest';
import { monthFinance, type MonthFinance } from './monthFinance';

describe('monthFinance', () => {
  it.each<[string, number, MonthFinance]>([
    [
      'October, the published example',
      9,
      {
        revenue: 4862000,
        purchase: 3597880,
        gross: 1264120,
        labor: 176800,
        overhead: 495320,
        fixed: 672120,
        profit: 592000,
      },
    ],
    [
      'January',
      0,
      {
        revenue: 3916000,
        purchase: 2897840,
        gross: 1018160,
        labor: 142400,
        overhead: 483760,
        fixed: 626160,
        profit: 392000,
      },
    ],
  ])('%s', (_name, month, expected) => {
    expect(monthFinance(month)).toEqual(expected);
  });

  it('keeps purchase at exactly 74 % and the table profit in every month', () => {
    for (let month = 0; month < 12; month++) {
      const finance = monthFinance(month);
      expect(finance.purchase * 100).toBe(finance.revenue * 74);
      expect(finance.gross - finance.fixed).toBe(finance.profit);
      expect(finance.fixed).toBe(finance.labor + finance.overhead);
      // Markup 35,1% everywhere.
      expect(((finance.gross / finance.purchase) * 100).toFixed(1)).toBe('35.1');
    }
  });

  it('refuses a month outside the year', () => {
    expect(() => monthFinance(12)).toThrow(RangeError);
    expect(() => monthFinance(-1)).toThrow(RangeError);
  });
});
