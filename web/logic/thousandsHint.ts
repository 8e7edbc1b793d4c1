import type Big from 'big.js';
import { parseDecimalExact } from './formats';

// Every figure on the page groups thousands with a point ("1.850 kg"), while the decimal parser
// reads a point as the decimal mark. A typed amount in the shown form is therefore read a
// thousand times too small, or not at all; this module recognises such a text and says so.

/** One to three digits, then groups of a point and three digits, then perhaps a comma and decimals. */
const groupedPattern = /^[1-9]\d{0,2}(?:\.\d{3})+(?:,\d+)?$/;

/** A typed amount that looks like Turkish thousands grouping, and what the page makes of it. */
export interface GroupedAmount {
  /** The value the page reads from the text, as the parser reads it; null where it cannot. */
  readonly read: Big | null;
  /** `read` in the Turkish form without grouping or trailing zeros ("1,85"); null where unread. */
  readonly readText: string | null;
  /** The digits to type for the grouped meaning: "1850", "1850,5". */
  readonly meant: string;
  /** The note shown beside the field. */
  readonly hint: string;
}

const ones = ['', 'bir', 'iki', 'üç', 'dört', 'beş', 'altı', 'yedi', 'sekiz', 'dokuz'];
const tens = ['', 'on', 'yirmi', 'otuz', 'kırk', 'elli', 'altmış', 'yetmiş', 'seksen', 'doksan'];
// Index i names the group of three digits that stands 3·i places from the right.
const scales = ['', 'bin', 'milyon', 'milyar', 'trilyon', 'katrilyon'];

function belowThousand(value: number): string[] {
  const hundreds = Math.floor(value / 100);
  const words: string[] = [];
  // "yüz", never "bir yüz".
  if (hundreds > 1) words.push(ones[hundreds] ?? '');
  if (hundreds > 0) words.push('yüz');
  const ten = tens[Math.floor(value / 10) % 10] ?? '';
  const one = ones[value % 10] ?? '';
  return [...words, ten, one].filter((word) => word !== '');
}

/** A whole number given as ASCII digits in Turkish words; null past the named scales. */
function wholeWords(digits: string): string | null {
  const trimmed = digits.replace(/^0+/, '');
  if (trimmed === '') return 'sıfır';
  const groups: number[] = [];
  for (let end = trimmed.length; end > 0; end -= 3) {
    groups.unshift(Number(trimmed.slice(Math.max(0, end - 3), end)));
  }
  if (groups.length > scales.length) return null;
  const words: string[] = [];
  groups.forEach((group, index) => {
    if (group === 0) return;
    const scale = scales[groups.length - 1 - index] ?? '';
    // "bin", never "bir bin"; but "bir milyon".
    if (scale === 'bin' && group === 1) words.push('bin');
    else words.push(...belowThousand(group), ...(scale === '' ? [] : [scale]));
  });
  return words.join(' ');
}

/**
 * An amount written as digits with at most one comma ("1850", "1850,5", "1000,05") in Turkish
 * words: "bin sekiz yüz elli virgül beş". The decimals are read as a number after "virgül",
 * each leading zero as "sıfır" ("virgül sıfır beş"). Null for other texts or past "katrilyon".
 */
export function turkishNumberWords(digits: string): string | null {
  const match = /^(\d+)(?:,(\d+))?$/.exec(digits);
  if (match === null) return null;
  const whole = wholeWords(match[1] ?? '');
  const decimals = match[2];
  if (whole === null || decimals === undefined) return whole;
  const zeros = /^0*/.exec(decimals)?.[0].length ?? 0;
  const rest = decimals.slice(zeros);
  const fraction = [
    ...Array<string>(zeros).fill('sıfır'),
    ...(rest === '' ? [] : [wholeWords(rest)]),
  ];
  return fraction.includes(null) ? null : `${whole} virgül ${fraction.join(' ')}`;
}

/** The first letter in capitals by Turkish rules: "i" becomes "İ". */
function capitalised(text: string): string {
  const first = text.charAt(0);
  return (first === 'i' ? 'İ' : first.toLocaleUpperCase('tr-TR')) + text.slice(1);
}

/** A read value as the user would write it: "1,85", "22", "16,5". */
function plainTurkish(value: Big): string {
  // toFixed without decimals never switches to exponent notation; big.js drops trailing zeros.
  return value.toFixed().replace('.', ',');
}

/** What the page makes of `text` when it looks like thousands grouping; null when it does not. */
export function groupedAmount(text: string): GroupedAmount | null {
  const trimmed = text.trim();
  if (!groupedPattern.test(trimmed)) return null;
  const meant = trimmed.replaceAll('.', '');
  const words = turkishNumberWords(meant);
  const advice = `${words === null ? 'Bu sayı' : capitalised(words)} için ${meant} yazın.`;
  const read = parseDecimalExact(trimmed);
  if (read === null) {
    return {
      read,
      readText: null,
      meant,
      hint: `Okunamadı: nokta binlik ayırıcı olarak okunmaz. ${advice}`,
    };
  }
  const readText = plainTurkish(read);
  return { read, readText, meant, hint: `${readText} olarak okundu. ${advice}` };
}

/** The note for a field holding `text`, or null when the text does not look grouped. */
export function thousandsHint(text: string): string | null {
  return groupedAmount(text)?.hint ?? null;
}
