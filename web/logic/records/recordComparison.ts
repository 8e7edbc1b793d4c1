/** The product rows of a sample record, derived from the sample output profile. */
import { formatNumber } from '../formats';
import { roundHalfUp } from './sampleYear';

export interface OutputProfileRow {
  readonly group: string;
  readonly product: string;
  /** Share of the record's input; null for the last row, which takes the rest. */
  readonly share: number | null;
  /** Actual ÷ factor gives the expected amount. */
  readonly factor: number;
  /** Whether less than expected is the good side (soup pieces, bone and loss). */
  readonly lessIsBetter: boolean;
}

export const sampleOutputProfile: readonly OutputProfileRow[] = [
  { group: 'But Grubu', product: 'Kalçalı But', share: 0.27, factor: 1.03, lessIsBetter: false },
  { group: 'Kanat Grubu', product: 'Uçlu Kanat', share: 0.08, factor: 0.98, lessIsBetter: false },
  {
    group: 'Göğüs Grubu',
    product: 'Kemiksiz Derili Göğüs',
    share: 0.3,
    factor: 1.04,
    lessIsBetter: false,
  },
  { group: 'Göğüs Grubu', product: 'Çorbalık', share: 0.1, factor: 0.96, lessIsBetter: true },
  {
    group: 'Sırtsız Göğüs',
    product: 'Kemiksiz Derili Göğüs',
    share: 0.17,
    factor: 1.02,
    lessIsBetter: false,
  },
  { group: 'Kemik / Fire', product: 'Kemik / Fire', share: null, factor: 0.96, lessIsBetter: true },
];

export type Verdict = 'İyi işçilik' | 'Orta işçilik';

/** One comparison row; every amount is whole kilograms. */
export interface ComparisonRow {
  readonly group: string;
  readonly product: string;
  readonly expectedKg: number;
  readonly actualKg: number;
  readonly differenceKg: number;
  readonly favourable: boolean;
  readonly verdict: Verdict;
}

/** The six rows of a record of `inputKg`; their actual amounts add up to `inputKg` exactly. */
export function comparisonRows(inputKg: number): ComparisonRow[] {
  let givenKg = 0;
  return sampleOutputProfile.map((row) => {
    const actualKg = row.share === null ? inputKg - givenKg : roundHalfUp(inputKg * row.share);
    givenKg += actualKg;
    const expectedKg = roundHalfUp(actualKg / row.factor);
    const differenceKg = actualKg - expectedKg;
    const favourable = row.lessIsBetter ? differenceKg <= 0 : differenceKg >= 0;
    return {
      group: row.group,
      product: row.product,
      expectedKg,
      actualKg,
      differenceKg,
      favourable,
      verdict: favourable ? 'İyi işçilik' : 'Orta işçilik',
    };
  });
}

/** The overall verdict of a record by its score out of 100. */
export function overallVerdict(score: number): 'İyi işçilik' | 'Normal işçilik' {
  return score >= 90 ? 'İyi işçilik' : 'Normal işçilik';
}

/** Whole kilograms as "1.150 kg". */
export function formatWholeKg(kg: number): string {
  return `${formatNumber(kg)} kg`;
}

/** A difference in whole kilograms: "+7 kg", "-2 kg", "0 kg". */
export function formatSignedKg(kg: number): string {
  return `${kg > 0 ? '+' : ''}${formatWholeKg(kg)}`;
}
