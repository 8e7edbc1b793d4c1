import Big from 'big.js';

// The decimal texts big.js reads: minus, digits, point, exponent.
const decimal = /^(-?)(\d*)(?:\.(\d*))?(?:e([+-]?\d+))?$/i;

/** `value` as an integer count of 10^-places. */
function scaled(value: string | number): { digits: bigint; places: number } {
  const text = typeof value === 'number' ? String(value) : value;
  const match = decimal.exec(text);
  const whole = match?.[2] ?? '';
  const fraction = match?.[3] ?? '';
  if (match === null || whole + fraction === '') throw new Error(`Not a decimal number: "${text}"`);
  let digits = BigInt(whole + fraction);
  let places = fraction.length - Number(match[4] ?? '0');
  if (places < 0) {
    digits *= 10n ** BigInt(-places);
    places = 0;
  }
  return { digits: match[1] === '-' ? -digits : digits, places };
}

function decimalText(total: bigint, places: number): string {
  const negative = total < 0n;
  const digits = (negative ? -total : total).toString().padStart(places + 1, '0');
  const point = digits.length - places;
  const text = places === 0 ? digits : `${digits.slice(0, point)}.${digits.slice(point)}`;
  return negative ? `-${text}` : text;
}

/** Sums scaled terms, bringing each to the largest number of places met. */
function total(terms: Iterable<{ digits: bigint; places: number }>): Big {
  let amount = 0n;
  let places = 0;
  for (const term of terms) {
    if (term.places > places) {
      amount *= 10n ** BigInt(term.places - places);
      places = term.places;
    }
    amount += term.digits * 10n ** BigInt(places - term.places);
  }
  return new Big(decimalText(amount, places));
}

/**
 * Decimal texts or numbers added up exactly. A year of shifts is thousands of long exact
 * decimals: native big integers add them many times faster than decimal arithmetic does.
 */
export function sum(values: readonly (string | number)[]): Big {
  return total(values.map(scaled));
}

/** Σ a × b over the pairs, exactly. */
export function sumOfProducts(
  pairs: readonly (readonly [string | number, string | number])[],
): Big {
  return total(
    pairs.map(([a, b]) => {
      const left = scaled(a);
      const right = scaled(b);
      return { digits: left.digits * right.digits, places: left.places + right.places };
    }),
  );
}
