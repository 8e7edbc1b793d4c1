import Big from 'big.js';
import { describe, expect, it } from 'vitest';
import {
  escapeHtml,
  formatKilograms,
  formatLongDate,
  formatMoney,
  formatNumber,
  formatInputDecimal,
  formatPercent,
  missingValue,
  monthNames,
  parseDecimalExact,
  parseDecimalInput,
  type Decimal,
} from './formats';

describe('display formats', () => {
  it.each<[string, string, string]>([
    // Published examples.
    ['money', '7479581.76', '7.479.581,76 TL'],
    ['number', '1845', '1.845'],
    ['percent', '95', '95,0%'],
    ['kilograms', '49512.61', '49.512,610 kg'],
    // Half away from zero on the typed decimal, not on its binary neighbour.
    ['money', '1.005', '1,01 TL'],
    ['money', '190.035', '190,04 TL'],
    ['money', '-1.005', '-1,01 TL'],
    ['money', '1.0049999', '1,00 TL'],
    ['money', '999.995', '1.000,00 TL'],
    ['money', '999999.995', '1.000.000,00 TL'],
    ['money', '0.125', '0,13 TL'],
    ['number', '2.5', '3'],
    ['number', '-2.5', '-3'],
    ['number', '0.5', '1'],
    ['number', '-0.5', '-1'],
    ['number', '0.49', '0'],
    ['number', '999.5', '1.000'],
    ['percent', '12.25', '12,3%'],
    ['percent', '-12.25', '-12,3%'],
    ['percent', '99.95', '100,0%'],
    ['kilograms', '0.0005', '0,001 kg'],
    ['kilograms', '1.2345', '1,235 kg'],
    // Grouping starts at 1000, also for negative amounts.
    ['number', '999', '999'],
    ['number', '1000', '1.000'],
    ['number', '-999', '-999'],
    ['number', '-1000', '-1.000'],
    ['number', '100000', '100.000'],
    ['number', '1000000', '1.000.000'],
    ['money', '-1234.5', '-1.234,50 TL'],
    ['money', '-1234567.891', '-1.234.567,89 TL'],
    // Exactly the asked decimals, padded with zeros.
    ['money', '0', '0,00 TL'],
    ['money', '12', '12,00 TL'],
    ['percent', '0', '0,0%'],
    ['kilograms', '700', '700,000 kg'],
    // Negative zero after rounding shows no minus.
    ['money', '-0.004', '0,00 TL'],
    ['money', '-0', '0,00 TL'],
    ['number', '-0.4', '0'],
    ['percent', '-0.04', '0,0%'],
    ['kilograms', '-0.0004', '0,000 kg'],
    // Large and tiny values stay exact and never use exponent notation.
    ['money', '1e15', '1.000.000.000.000.000,00 TL'],
    ['number', '1e21', '1.000.000.000.000.000.000.000'],
    ['money', '1e-7', '0,00 TL'],
  ])('%s of %s is %s', (format, typed, shown) => {
    const formats: Record<string, (value: Decimal) => string> = {
      money: formatMoney,
      number: (value) => formatNumber(value),
      percent: formatPercent,
      kilograms: formatKilograms,
    };
    const formatValue = formats[format];
    if (formatValue === undefined) throw new Error(`unknown format ${format}`);
    // The same text read as a JS number and as an exact decimal must display alike.
    expect(formatValue(Number(typed))).toBe(shown);
    expect(formatValue(new Big(typed))).toBe(shown);
  });

  it.each<[Decimal, number, string]>([
    [1234.5678, 0, '1.235'],
    [1234.5678, 1, '1.234,6'],
    [1234.5678, 2, '1.234,57'],
    [1234.5678, 3, '1.234,568'],
    [-0.05, 1, '-0,1'],
    [new Big('2.345'), 2, '2,35'],
  ])('formatNumber(%s, %i) is %s', (value, decimals, shown) => {
    expect(formatNumber(value, decimals)).toBe(shown);
  });

  it('shows an exact product as the decimal the user expects', () => {
    expect(formatMoney(new Big('103').times('1.845'))).toBe('190,04 TL');
    expect(formatMoney(new Big('0.1').plus('0.2'))).toBe('0,30 TL');
  });

  it.each([NaN, Infinity, -Infinity])('shows %s as the missing value in every format', (value) => {
    expect(formatNumber(value)).toBe(missingValue);
    expect(formatNumber(value, 2)).toBe(missingValue);
    expect(formatMoney(value)).toBe(missingValue);
    expect(formatPercent(value)).toBe(missingValue);
    expect(formatKilograms(value)).toBe(missingValue);
  });
});

describe('parseDecimalInput', () => {
  it.each<[string, number]>([
    ['', 0],
    ['   ', 0],
    ['\t\n', 0],
    ['0', 0],
    ['12', 12],
    [' 12,5 ', 12.5],
    ['12.', 12],
    ['12,', 12],
    ['0,75', 0.75],
    ['0.75', 0.75],
    ['1.234', 1.234],
    ['1,234', 1.234],
    ['007', 7],
    ['700', 700],
    ['\u00a012,5\u00a0', 12.5],
    ['1.234,5', NaN],
    ['1,234.5', NaN],
    ['1,2,3', NaN],
    ['1.2.3', NaN],
    ['-3', NaN],
    ['+1', NaN],
    ['.5', NaN],
    [',5', NaN],
    ['.', NaN],
    [',', NaN],
    ['1e3', NaN],
    ['12 kg', NaN],
    ['12 5', NaN],
    ['abc', NaN],
    ['١٢', NaN],
    ['１２', NaN],
    ['Infinity', NaN],
    ['NaN', NaN],
    ['0x10', NaN],
    ['1'.padEnd(400, '0'), NaN],
  ])('%j gives %s', (text, value) => {
    expect(parseDecimalInput(text)).toBe(value);
  });
});

describe('formatLongDate', () => {
  it.each<[string, string]>([
    ['2025-10-10', '10 Ekim 2025'],
    ['2025-03-01', '1 Mart 2025'],
    ['2025-01-01', '1 Ocak 2025'],
    ['2025-12-31', '31 Aralık 2025'],
    ['2024-02-29', '29 Şubat 2024'],
    ['2025-06-09', '9 Haziran 2025'],
    ['0099-05-05', '5 Mayıs 0099'],
  ])('%s is %s', (isoDate, shown) => {
    expect(formatLongDate(isoDate)).toBe(shown);
  });

  // An unreadable date comes back as it was, never as "NaN" or "Invalid Date".
  it.each([
    '2025-02-30',
    '2025-02-29',
    '2025-04-31',
    '2025-13-01',
    '2025-00-10',
    '2025-10-00',
    '2025-1-5',
    '25-10-10',
    '2025-10-10T00:00:00Z',
    ' 2025-10-10',
    '10.10.2025',
    'abc',
    '',
  ])('%j stays as it is', (text) => {
    expect(formatLongDate(text)).toBe(text);
  });
});

describe('monthNames', () => {
  it('lists the twelve Turkish months from January', () => {
    expect(monthNames).toEqual([
      'Ocak',
      'Şubat',
      'Mart',
      'Nisan',
      'Mayıs',
      'Haziran',
      'Temmuz',
      'Ağustos',
      'Eylül',
      'Ekim',
      'Kasım',
      'Aralık',
    ]);
  });
});

describe('escapeHtml', () => {
  it.each<[string, string]>([
    ['Kanat & Göğüs', 'Kanat &amp; Göğüs'],
    ['<b>"Ali\'nin"</b>', '&lt;b&gt;&quot;Ali&#39;nin&quot;&lt;/b&gt;'],
    ['&lt;', '&amp;lt;'],
    ['&&', '&amp;&amp;'],
    ['Sırtsız Göğüs', 'Sırtsız Göğüs'],
    ['', ''],
  ])('%j becomes %j', (text, escaped) => {
    expect(escapeHtml(text)).toBe(escaped);
  });
});

describe('exact decimal input', () => {
  const cases: [string, string | null][] = [
    ['', '0'],
    ['  ', '0'],
    ['103,00', '103'],
    [' 1,845 ', '1.845'],
    ['12.', '12'],
    ['12,', '12'],
    ['0,75', '0.75'],
    ['1.234,5', null],
    ['-3', null],
    ['.5', null],
    ['1e3', null],
    ['12 kg', null],
  ];
  it.each(cases)('%j reads as %s', (text, expected) => {
    const value = parseDecimalExact(text);
    expect(value === null ? null : value.toString()).toBe(expected);
  });

  const written: [number | string, number, string][] = [
    [103, 2, '103,00'],
    [1.845, 3, '1,845'],
    [1234.5, 2, '1234,50'],
    [1234567.891, 3, '1234567,891'],
    [Number.NaN, 2, ''],
  ];
  it.each(written)(
    '%s with %i decimals is written back as %j and reads again',
    (value, decimals, text) => {
      expect(formatInputDecimal(Number(value), decimals)).toBe(text);
      if (text !== '') expect(parseDecimalInput(text)).toBeCloseTo(Number(value), decimals);
    },
  );
});
