import Big from 'big.js';
import { Exact, profitFigures, type ProfitFigures } from './profit';

/** Everything the backless breast page computes from, in the current mode. */
export interface BacklessInput {
  /** Purchase price, TL/kg. */
  buyPrice: Big;
  /** Average piece weight, kg. */
  weightKg: Big;
  /** Number of pieces: 1, or cartons × pieces per carton; a positive whole number. */
  pieces: number;
  /** Fire rate of the current mode: percent of the input weight lost to bone, 0 to 100. */
  lossPercent: Big;
  /** Breast sale price of the current mode, TL/kg. */
  salePrice: Big;
  /** Bone sale price, TL/kg. */
  bonePrice: Big;
  /** Labour, TL per kg of input. */
  laborPerKg: Big;
}

/** The heaviest average piece the page accepts, kg. */
export const maxBacklessWeightKg = new Big('2');

/**
 * Why the figures need the user's attention; the figures are computed regardless.
 * - `weightTooHigh`: the piece weighs more than `maxBacklessWeightKg`.
 * - `weightNotPositive`: the piece weight is 0 or negative.
 * - `lossOutOfRange`: the loss rate is below 0 or above 100; it is taken as the nearer bound.
 * - `pieceCountInvalid`: the piece count is not a positive whole number; it is taken as 0.
 */
export type BacklessProblem =
  'weightTooHigh' | 'weightNotPositive' | 'lossOutOfRange' | 'pieceCountInvalid';

/** All figures of the backless breast page, unrounded. Null stands for a division by zero ("—"). */
export interface BacklessFigures extends ProfitFigures {
  /** Input weight I: piece weight × n, kg. */
  inputKg: Big;
  /** Sellable breast Q: I × (1 − loss ÷ 100), kg. */
  soldKg: Big;
  /** Bone: I − Q, kg. */
  boneKg: Big;
  /** Sellable breast of one piece, g. */
  soldGramsPerPiece: Big;
  /** Bone of one piece, g. */
  boneGramsPerPiece: Big;
  /** Breast revenue: Q × sale price, TL. */
  productRevenue: Big;
  /** Bone revenue: bone × bone price, TL. */
  boneRevenue: Big;
  problems: BacklessProblem[];
}

/** Sellable breast, bone, revenues and margins of processing `input.pieces` backless breasts. */
export function computeBackless(input: BacklessInput): BacklessFigures {
  const problems: BacklessProblem[] = [];
  const weightKg = new Exact(input.weightKg);
  if (weightKg.gt(maxBacklessWeightKg)) problems.push('weightTooHigh');
  if (weightKg.lte(0)) problems.push('weightNotPositive');

  // A loss rate outside 0–100 would make the breast or the bone negative; the nearer bound
  // keeps every quantity meaningful while the problem tells the page to flag the input.
  let lossPercent = new Exact(input.lossPercent);
  if (lossPercent.lt(0) || lossPercent.gt(100)) {
    problems.push('lossOutOfRange');
    lossPercent = lossPercent.lt(0) ? new Exact(0) : new Exact(100);
  }

  const pieceCountValid = Number.isSafeInteger(input.pieces) && input.pieces > 0;
  if (!pieceCountValid) problems.push('pieceCountInvalid');
  // A count the page could not read must not throw inside Big; 0 pieces leaves nothing to price.
  const pieces = new Exact(pieceCountValid ? input.pieces : 0);

  const soldShare = new Exact(1).minus(lossPercent.div(100));
  const inputKg = weightKg.times(pieces);
  const soldKg = inputKg.times(soldShare);
  const boneKg = inputKg.minus(soldKg);
  const soldGramsPerPiece = weightKg.times(soldShare).times(1000);

  const productRevenue = soldKg.times(input.salePrice);
  const boneRevenue = boneKg.times(input.bonePrice);
  return {
    inputKg,
    soldKg,
    boneKg,
    soldGramsPerPiece,
    boneGramsPerPiece: weightKg.times(1000).minus(soldGramsPerPiece),
    productRevenue,
    boneRevenue,
    ...profitFigures(productRevenue.plus(boneRevenue), inputKg, input),
    problems,
  };
}
