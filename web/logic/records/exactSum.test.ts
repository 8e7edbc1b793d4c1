import Big from 'big.js';
import { describe, expect, it } from 'vitest';
import { sum } from './exactSum';

const bigSum = (values: readonly (string | number)[]): string =>
  values.reduce<Big>((total, value) => total.plus(new Big(value)), new Big(0)).toFixed();

describe('exact sum', () => {
  it.each<[string, (string | number)[], string]>([
    ['nothing', [], '0'],
    [
      'texts of different scales',
      ['5224.371882233637047208781762868', '0.1', '12'],
      '5236.471882233637047208781762868',
    ],
    ['a negative total below one', ['0.25', '-0.75'], '-0.5'],
    ['amounts that cancel', ['-112900', '112900.000'], '0'],
    ['numbers, fractions of them too', [1000, 0.1, 0.2], '1000.3'],
    [
      'exponents as big.js and Number print them',
      ['1e-7', '2.5e+3', 1e21],
      '1000000000000000002500.0000001',
    ],
    ['a bare point on either side', ['-.5', '4.'], '3.5'],
  ])('%s', (_case, values, expected) => {
    expect(sum(values).toFixed()).toBe(expected);
    expect(sum(values).toFixed()).toBe(bigSum(values));
  });

  it('refuses what is not a number, as decimal arithmetic does', () => {
    for (const value of ['', '.', '1,5', '+3', ' 1', 'NaN', NaN, Infinity, '1e', '--1']) {
      expect(() => sum(['1', value])).toThrow();
    }
  });

  it('agrees with decimal arithmetic on many mixed values, carries and signs', () => {
    // A fixed pseudo-random series: long fractions, large and tiny magnitudes, both signs.
    let seed = 20261214;
    const next = (): number => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed;
    };
    const values: string[] = [];
    for (let i = 0; i < 9000; i += 1) {
      const whole = String(next() % 10 ** (next() % 9));
      const fraction = String(next()).repeat(next() % 4);
      const sign = next() % 3 === 0 ? '-' : '';
      values.push(fraction === '' ? `${sign}${whole}` : `${sign}${whole}.${fraction}`);
    }
    expect(sum(values).toFixed()).toBe(bigSum(values));
    const cancelling = [
      ...values,
      ...values.map((v) => (v.startsWith('-') ? v.slice(1) : `-${v}`)),
    ];
    expect(sum(cancelling).toFixed()).toBe('0');
    expect(sum(['-999999999999.999999999999', '-0.000000000001']).toFixed()).toBe('-1000000000000');
  });
});
