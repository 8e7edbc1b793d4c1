import Big from 'big.js';
import { describe, expect, it } from 'vitest';
import { formatKilograms, formatMoney, formatNumber, missingValue } from '../formats';
import { computeBackless, type BacklessFigures, type BacklessInput } from './backlessBreast.calc';

// The two modes' initial loss rate and breast sale price.
const skinOn = { lossPercent: new Big('10.13'), salePrice: new Big('185.00') };
const skinless = { lossPercent: new Big('17.09'), salePrice: new Big('215.00') };

const initialInput: BacklessInput = {
  buyPrice: new Big('136.00'),
  weightKg: new Big('1.000'),
  pieces: 1,
  ...skinOn,
  bonePrice: new Big('10.00'),
  laborPerKg: new Big('5.00'),
};

// The page's own formats: grams with 1 decimal, percentages with 2.
const percent = (value: Big | null) =>
  value === null ? missingValue : formatNumber(value, 2) + '%';
const grams = (value: Big) => formatNumber(value, 1) + ' g';

/** The figures as the page shows them, so the expectations read like the page. */
function shown(figures: BacklessFigures) {
  return {
    soldKg: formatKilograms(figures.soldKg),
    boneKg: formatKilograms(figures.boneKg),
    soldGrams: grams(figures.soldGramsPerPiece),
    boneGrams: grams(figures.boneGramsPerPiece),
    productRevenue: formatMoney(figures.productRevenue),
    boneRevenue: formatMoney(figures.boneRevenue),
    purchase: formatMoney(figures.purchase),
    sales: formatMoney(figures.sales),
    labor: formatMoney(figures.labor),
    profit: formatMoney(figures.profit),
    markup: percent(figures.markupPercent),
    margin: percent(figures.marginPercent),
    netMargin: percent(figures.netMarginPercent),
    // Exact, so a figure rounded to the kuruş on the way would show.
    salesPerKg: figures.salesPerKg?.toString() ?? missingValue,
    purchasePerKg: figures.purchasePerKg.toString(),
    problems: figures.problems,
  };
}

const skinOnShown = {
  soldKg: '0,899 kg',
  boneKg: '0,101 kg',
  soldGrams: '898,7 g',
  boneGrams: '101,3 g',
  productRevenue: '166,26 TL',
  boneRevenue: '1,01 TL',
  purchase: '136,00 TL',
  sales: '167,27 TL',
  labor: '5,00 TL',
  profit: '31,27 TL',
  markup: '22,99%',
  // 31.2725 ÷ 167.2725 = 18.6955…%; the rounded amounts would give 18,69%.
  margin: '18,70%',
  netMargin: '15,71%',
  salesPerKg: '167.2725',
  purchasePerKg: '136',
  problems: [],
};

const lossZeroShown = {
  soldGrams: '1.000,0 g',
  boneGrams: '0,0 g',
  productRevenue: '185,00 TL',
  boneRevenue: '0,00 TL',
  sales: '185,00 TL',
  profit: '49,00 TL',
  markup: '36,03%',
  margin: '26,49%',
  netMargin: '23,78%',
  salesPerKg: '185',
};

const allBoneShown = {
  soldGrams: '0,0 g',
  boneGrams: '1.000,0 g',
  productRevenue: '0,00 TL',
  boneRevenue: '10,00 TL',
  sales: '10,00 TL',
  profit: '-126,00 TL',
  markup: '-92,65%',
  margin: '-1.260,00%',
  netMargin: '-1.310,00%',
  salesPerKg: '10',
};

const noPiecesShown = {
  soldKg: '0,000 kg',
  soldGrams: '898,7 g',
  sales: '0,00 TL',
  purchase: '0,00 TL',
  profit: '0,00 TL',
  markup: missingValue,
  margin: missingValue,
  netMargin: missingValue,
  salesPerKg: missingValue,
  purchasePerKg: '136',
};

describe('computeBackless', () => {
  it.each<[string, Partial<BacklessInput>, Partial<ReturnType<typeof shown>>]>([
    ['the initial values, skin on', {}, skinOnShown],
    [
      'the initial values, skinless',
      skinless,
      {
        soldGrams: '829,1 g',
        boneGrams: '170,9 g',
        productRevenue: '178,26 TL',
        boneRevenue: '1,71 TL',
        purchase: '136,00 TL',
        sales: '179,97 TL',
        labor: '5,00 TL',
        profit: '43,97 TL',
        markup: '32,33%',
        margin: '24,43%',
        netMargin: '21,65%',
        salesPerKg: '179.9655',
        problems: [],
      },
    ],
    [
      // Exact to the end: sales are 1.672,73, not ten times the rounded 167,27.
      'a carton of 10 pieces',
      { pieces: 10 },
      {
        ...skinOnShown,
        soldKg: '8,987 kg',
        boneKg: '1,013 kg',
        productRevenue: '1.662,60 TL',
        boneRevenue: '10,13 TL',
        sales: '1.672,73 TL',
        purchase: '1.360,00 TL',
        labor: '50,00 TL',
        profit: '312,73 TL',
      },
    ],
    [
      'a lighter piece keeps the percentages of 1 kg',
      { weightKg: new Big('0.850') },
      {
        ...skinOnShown,
        soldKg: '0,764 kg',
        boneKg: '0,086 kg',
        soldGrams: '763,9 g',
        boneGrams: '86,1 g',
        productRevenue: '141,32 TL',
        boneRevenue: '0,86 TL',
        sales: '142,18 TL',
        purchase: '115,60 TL',
        labor: '4,25 TL',
        profit: '26,58 TL',
      },
    ],
    ['no loss: everything sells as breast', { lossPercent: new Big(0) }, lossZeroShown],
    ['all loss: everything sells as bone', { lossPercent: new Big(100) }, allBoneShown],
    [
      'a loss rate below 0 is flagged and taken as 0',
      { lossPercent: new Big(-1) },
      { ...lossZeroShown, problems: ['lossOutOfRange'] },
    ],
    [
      'a loss rate above 100 is flagged and taken as 100, so no breast goes negative',
      { lossPercent: new Big(101) },
      { ...allBoneShown, problems: ['lossOutOfRange'] },
    ],
    [
      'a piece over 2 kg is flagged and still computed',
      { weightKg: new Big('2.5') },
      {
        soldGrams: '2.246,8 g',
        boneGrams: '253,3 g',
        productRevenue: '415,65 TL',
        boneRevenue: '2,53 TL',
        sales: '418,18 TL',
        purchase: '340,00 TL',
        profit: '78,18 TL',
        markup: '22,99%',
        margin: '18,70%',
        netMargin: '15,71%',
        salesPerKg: '167.2725',
        problems: ['weightTooHigh'],
      },
    ],
    [
      'a piece of exactly 2 kg is accepted',
      { weightKg: new Big('2') },
      { soldGrams: '1.797,4 g', profit: '62,55 TL', problems: [] },
    ],
    [
      'a zero weight prices nothing',
      { weightKg: new Big(0) },
      { ...noPiecesShown, soldGrams: '0,0 g', problems: ['weightNotPositive'] },
    ],
    [
      'a zero purchase has no markup',
      { buyPrice: new Big(0) },
      {
        purchase: '0,00 TL',
        profit: '167,27 TL',
        markup: missingValue,
        margin: '100,00%',
        netMargin: '97,01%',
        purchasePerKg: '0',
      },
    ],
    [
      'no labour: net margin is the margin',
      { laborPerKg: new Big(0) },
      { labor: '0,00 TL', margin: '18,70%', netMargin: '18,70%' },
    ],
    [
      'an unreadable piece count prices nothing and does not throw',
      { pieces: Number.NaN },
      { ...noPiecesShown, problems: ['pieceCountInvalid'] },
    ],
    [
      'a fractional piece count is invalid',
      { pieces: 1.5 },
      { ...noPiecesShown, problems: ['pieceCountInvalid'] },
    ],
    [
      'every problem at once',
      { weightKg: new Big(-1), lossPercent: new Big(120), pieces: 0 },
      { sales: '0,00 TL', problems: ['weightNotPositive', 'lossOutOfRange', 'pieceCountInvalid'] },
    ],
  ])('%s', (_name, changes, expected) => {
    expect(shown(computeBackless({ ...initialInput, ...changes }))).toMatchObject(expected);
  });

  it('leaves the shared Big settings alone', () => {
    const dp = Big.DP;
    const rm = Big.RM;
    computeBackless({ ...initialInput, pieces: 3 });
    expect([Big.DP, Big.RM]).toEqual([dp, rm]);
  });
});
