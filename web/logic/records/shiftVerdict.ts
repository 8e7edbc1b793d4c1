/**
 * One verdict for one entered or saved shift, from its production score, so that the daily entry,
 * the records page, the monthly table and the month's summary say the same word for it:
 *   ≥ 90 "Çok iyi", ≥ 80 "İyi", ≥ 70 "Orta", ≥ 60 "Zayıf", below "Kötü"; "Eksik veri" without a
 *   score (a shift saved with products missing).
 * The month's summary counts by standing: "İyi Vardiya" the shifts whose word is "Çok iyi" or
 * "İyi", "Kontrol Gereken Vardiya" those whose word is "Zayıf", "Kötü" or "Eksik veri"; "Orta" is
 * neither. The sample year keeps its own published labels. Pure: no DOM, no storage.
 */

import { formatNumber } from '../formats';

/** The page's status colours for chips, figure cards and assessment items. */
export type StatusClass =
  'good' | 'good-light' | 'warn' | 'bad-orange' | 'bad' | 'missing' | 'neutral';

/** Where a shift stands in the month's summary. */
export type ShiftStanding = 'good' | 'fair' | 'attention';

export type ShiftVerdictWord = 'Çok iyi' | 'İyi' | 'Orta' | 'Zayıf' | 'Kötü' | 'Eksik veri';

export interface ShiftVerdict {
  readonly word: ShiftVerdictWord;
  readonly standing: ShiftStanding;
  readonly status: StatusClass;
}

// Highest first; the last band takes everything below.
const bands: readonly (ShiftVerdict & { readonly from: number })[] = [
  { from: 90, word: 'Çok iyi', standing: 'good', status: 'good' },
  { from: 80, word: 'İyi', standing: 'good', status: 'good-light' },
  { from: 70, word: 'Orta', standing: 'fair', status: 'warn' },
  { from: 60, word: 'Zayıf', standing: 'attention', status: 'bad-orange' },
  { from: -Infinity, word: 'Kötü', standing: 'attention', status: 'bad' },
];

const missingScore: ShiftVerdict = { word: 'Eksik veri', standing: 'attention', status: 'missing' };

/** The verdict of a shift scoring `score` out of 100; null for a shift without a score. */
export function shiftVerdict(score: number | null): ShiftVerdict {
  if (score === null || Number.isNaN(score)) return missingScore;
  const band = bands.find((candidate) => score >= candidate.from) ?? bands[bands.length - 1];
  const { word, standing, status } = band ?? missingScore;
  return { word, standing, status };
}

/** "Zayıf · 68", or "Eksik veri" for a shift without a score: the monthly table's "Durum". */
export function shiftVerdictText(score: number | null): string {
  const { word } = shiftVerdict(score);
  return score === null ? word : `${word} · ${formatNumber(score, 0)}`;
}
