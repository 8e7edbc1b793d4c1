import Big from 'big.js';

// The decimal texts big.js reads: minus, digits, point, exponent.
const decimal = /^(-?)(\d*)(?:\.(\d*))?(?:e([+-]?\d+))?$/i;

// Digits are added in chunks small enough that thousands of chunk sums stay exact in a Number.
const chunkDigits = 12;
const chunkBase = 10 ** chunkDigits;
// 4096 chunks below 10^12 add up to less than 2^53.
const additionsBetweenCarries = 4096;

/** Whether `text` is a decimal `sum` adds: minus, digits with an optional point, exponent. */
export function isDecimalText(text: string): boolean {
  const match = decimal.exec(text);
  return match !== null && (match[2] ?? '') + (match[3] ?? '') !== '';
}

interface Scaled {
  readonly negative: boolean;
  /** Every digit, the point dropped. */
  readonly digits: string;
  /** How many of the digits stand after the point. */
  readonly places: number;
}

function scaled(value: string | number): Scaled {
  const text = typeof value === 'number' ? String(value) : value;
  const match = decimal.exec(text);
  const whole = match?.[2] ?? '';
  const fraction = match?.[3] ?? '';
  if (match === null || whole + fraction === '') throw new Error(`Not a decimal number: "${text}"`);
  const places = fraction.length - Number(match[4] ?? '0');
  return places < 0
    ? { negative: match[1] === '-', digits: whole + fraction + '0'.repeat(-places), places: 0 }
    : { negative: match[1] === '-', digits: whole + fraction, places };
}

/** Brings every chunk into [0, base) but the last, which keeps the sign of the whole. */
function carry(chunks: number[]): void {
  let over = 0;
  for (let index = 0; index < chunks.length || over !== 0; index += 1) {
    const value = (chunks[index] ?? 0) + over;
    over = Math.trunc(value / chunkBase);
    let rest = value - over * chunkBase;
    if (rest < 0) {
      rest += chunkBase;
      over -= 1;
    }
    if (index === chunks.length - 1 && over < 0) {
      // The top chunk takes the borrow itself: the whole is negative.
      chunks[index] = value;
      return;
    }
    chunks[index] = rest;
  }
}

function decimalText(chunks: number[], places: number): string {
  carry(chunks);
  while (chunks.length > 1 && chunks[chunks.length - 1] === 0) chunks.pop();
  const negative = (chunks[chunks.length - 1] ?? 0) < 0;
  if (negative) {
    for (let index = 0; index < chunks.length; index += 1) chunks[index] = -(chunks[index] ?? 0);
    carry(chunks);
    while (chunks.length > 1 && chunks[chunks.length - 1] === 0) chunks.pop();
  }
  const top = String(chunks[chunks.length - 1] ?? 0);
  const lower = chunks
    .slice(0, -1)
    .reverse()
    .map((chunk) => String(chunk).padStart(chunkDigits, '0'));
  const digits = (top + lower.join('')).padStart(places + 1, '0');
  const point = digits.length - places;
  const text = places === 0 ? digits : `${digits.slice(0, point)}.${digits.slice(point)}`;
  return negative ? `-${text}` : text;
}

/**
 * Decimal texts or numbers added up exactly. A year of shifts is thousands of long exact
 * decimals; adding their digits in Number-sized chunks is many times faster than decimal
 * or big-integer arithmetic, above all in a page that has only just started.
 */
export function sum(values: readonly (string | number)[]): Big {
  const terms = values.map(scaled);
  const places = terms.reduce((most, term) => Math.max(most, term.places), 0);
  const chunks: number[] = [];
  terms.forEach((term, count) => {
    const digits = term.digits + '0'.repeat(places - term.places);
    const sign = term.negative ? -1 : 1;
    for (let end = digits.length, index = 0; end > 0; end -= chunkDigits, index += 1) {
      chunks[index] =
        (chunks[index] ?? 0) + sign * Number(digits.slice(Math.max(0, end - chunkDigits), end));
    }
    if ((count + 1) % additionsBetweenCarries === 0) carry(chunks);
  });
  return new Big(decimalText(chunks, places));
}
