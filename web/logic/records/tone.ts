/**
 * How good one figure of a shift is, in the words saved shifts keep: five steps from `best` to
 * `poor`, `missing` where there is nothing to judge yet and `neutral` where nothing is judged. The
 * pages give each its colour; records of calculation method 1 kept those colour names instead,
 * and are read as these words.
 */
import type { StatusClass } from './shiftVerdict';

export const tones = ['best', 'good', 'fair', 'weak', 'poor', 'missing', 'neutral'] as const;
export type Tone = (typeof tones)[number];

const statusOf: Readonly<Record<Tone, StatusClass>> = {
  best: 'good',
  good: 'good-light',
  fair: 'warn',
  weak: 'bad-orange',
  poor: 'bad',
  missing: 'missing',
  neutral: 'neutral',
};

/** The page's colour for a tone. */
export function toneStatus(tone: Tone): StatusClass {
  return statusOf[tone];
}

export function isTone(word: unknown): word is Tone {
  return tones.some((tone) => tone === word);
}

/** The tone of one of the page's colours, as method 1 kept them; anything else is neutral. */
export function toneOfStatus(status: unknown): Tone {
  return tones.find((tone) => statusOf[tone] === status) ?? 'neutral';
}

/** Whether a tone is on the good side, the poor side, or between. */
export function toneSide(tone: Tone | undefined): 'good' | 'poor' | 'middle' {
  if (tone === 'best' || tone === 'good') return 'good';
  return tone === 'weak' || tone === 'poor' ? 'poor' : 'middle';
}
