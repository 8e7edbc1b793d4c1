import Big from 'big.js';
import { describe, expect, it } from 'vitest';
import { formatMoney, formatNumber, missingValue } from '../formats';
import {
  computeWholeChicken,
  type WholeChickenFigures,
  type WholeChickenInput,
  type WholeChickenRowInput,
} from './wholeChicken.calc';

function row(
  family: WholeChickenRowInput['family'],
  label: string,
  grams: string,
  price: string,
  boneSource: string,
  formLossGrams = '0',
): WholeChickenRowInput {
  return {
    family,
    label,
    grams: new Big(grams),
    formLossGrams: new Big(formLossGrams),
    enabled: true,
    price: new Big(price),
    boneSource,
  };
}

const leg = row('but', 'Kalçalı But', '750', '95.00', 'But');
const wing = row('wing', 'Uçlu Kanat', '175', '160.00', 'Kanat');
const soup = row('soup', 'Çorbalık', '125', '30.00', 'Çorbalık');
const breast = row('breast', 'Kemiksiz Derisiz Göğüs', '655', '215.00', 'Göğüs');

const initialInput: WholeChickenInput = {
  buyPrice: new Big('103.00'),
  weightKg: new Big('1.845'),
  birds: 1,
  rows: [leg, wing, soup, breast],
  bonePrice: new Big('10.00'),
  laborPerKg: new Big('5.00'),
};

// The page's own formats: shares and percentages with 2 decimals, grams whole.
const percent = (value: Big | null) =>
  value === null ? missingValue : formatNumber(value, 2) + '%';
const grams = (value: Big) => formatNumber(value, 0);

/** The figures as the page shows them, so the expectations read like the page. */
function shown(figures: WholeChickenFigures) {
  return {
    shares: figures.rows.map((r) => percent(r.sharePercent)),
    losses: figures.rows.map((r) => grams(r.lossGramsPerBird)),
    revenues: figures.rows.map((r) => formatMoney(r.revenue)),
    remainder: grams(figures.remainderGrams),
    bone: grams(figures.boneGrams),
    bonePercent: percent(figures.bonePercent),
    boneRevenue: formatMoney(figures.boneRevenue),
    boneSources: figures.boneSources.map((s) => `${s.name} ${grams(s.grams)} g`),
    quantityTotal: grams(figures.quantityTotal),
    lossTotal: grams(figures.lossTotal),
    sales: formatMoney(figures.sales),
    purchase: formatMoney(figures.purchase),
    labor: formatMoney(figures.labor),
    profit: formatMoney(figures.profit),
    markup: percent(figures.markupPercent),
    margin: percent(figures.marginPercent),
    netMargin: percent(figures.netMarginPercent),
    // Enough places to show the figure is not rounded to the lira.
    salesPerKg: figures.salesPerKg?.toFixed(12) ?? missingValue,
    problems: figures.problems,
  };
}

const initialShown = {
  shares: ['40,65%', '9,49%', '6,78%', '35,50%'],
  losses: ['0', '0', '0', '140'],
  revenues: ['71,25 TL', '28,00 TL', '3,75 TL', '140,83 TL'],
  remainder: '140',
  bone: '140',
  bonePercent: '7,59%',
  boneRevenue: '1,40 TL',
  boneSources: ['Göğüs 140 g'],
  quantityTotal: '1.845',
  lossTotal: '140',
  sales: '245,23 TL',
  purchase: '190,04 TL',
  labor: '9,23 TL',
  profit: '55,19 TL',
  markup: '29,04%',
  margin: '22,51%',
  netMargin: '18,74%',
  salesPerKg: '132.913279132791',
  problems: [],
};

describe('computeWholeChicken', () => {
  it.each<[string, Partial<WholeChickenInput>, Partial<ReturnType<typeof shown>>]>([
    ['the initial values', {}, initialShown],
    [
      // Exact to the end: the purchase is 1.900,35, not ten times the rounded 190,04.
      'a carton of 10 birds',
      { birds: 10 },
      {
        ...initialShown,
        revenues: ['712,50 TL', '280,00 TL', '37,50 TL', '1.408,25 TL'],
        boneRevenue: '14,00 TL',
        quantityTotal: '18.450',
        lossTotal: '1.400',
        sales: '2.452,25 TL',
        purchase: '1.900,35 TL',
        labor: '92,25 TL',
        profit: '551,90 TL',
      },
    ],
    [
      'a 2 kg bird: the remainder goes to the breast loss',
      { weightKg: new Big('2.000') },
      {
        shares: ['37,50%', '8,75%', '6,25%', '32,75%'],
        losses: ['0', '0', '0', '295'],
        remainder: '295',
        bone: '295',
        bonePercent: '14,75%',
        boneSources: ['Göğüs 295 g'],
        quantityTotal: '2.000',
        lossTotal: '295',
        sales: '246,78 TL',
        purchase: '206,00 TL',
        labor: '10,00 TL',
        profit: '40,78 TL',
        markup: '19,79%',
        margin: '16,52%',
        netMargin: '12,47%',
        salesPerKg: '123.387500000000',
        problems: [],
      },
    ],
    [
      'no labour: net margin is the margin',
      { laborPerKg: new Big(0) },
      { labor: '0,00 TL', margin: '22,51%', netMargin: '22,51%' },
    ],
    [
      // Baget 260 + Sarma 340 + 150 form loss is the 750 g leg; counted once, the form loss
      // leaves the breast remainder at 140 g instead of 290 g.
      'a leg form with its own loss',
      {
        rows: [
          row('but', 'Baget', '260', '110.00', 'But', '150'),
          row('but', 'Sarma', '340', '120.00', 'But'),
          wing,
          soup,
          breast,
        ],
      },
      {
        shares: ['14,09%', '18,43%', '9,49%', '6,78%', '35,50%'],
        losses: ['150', '0', '0', '0', '140'],
        revenues: ['28,60 TL', '40,80 TL', '28,00 TL', '3,75 TL', '140,83 TL'],
        remainder: '140',
        bone: '290',
        bonePercent: '15,72%',
        boneRevenue: '2,90 TL',
        boneSources: ['But 150 g', 'Göğüs 140 g'],
        quantityTotal: '1.845',
        lossTotal: '290',
        sales: '244,88 TL',
        problems: [],
      },
    ],
    [
      'an unticked product: no revenue, its weight still counted',
      { rows: [leg, { ...wing, enabled: false }, soup, breast] },
      {
        shares: initialShown.shares,
        revenues: ['71,25 TL', '0,00 TL', '3,75 TL', '140,83 TL'],
        bone: '140',
        quantityTotal: '1.845',
        sales: '217,23 TL',
      },
    ],
    [
      'main parts heavier than the bird: nothing negative becomes bone',
      { weightKg: new Big('1.5') },
      {
        shares: ['50,00%', '11,67%', '8,33%', '43,67%'],
        losses: ['0', '0', '0', '0'],
        remainder: '-205',
        bone: '0',
        bonePercent: '0,00%',
        boneRevenue: '0,00 TL',
        boneSources: [],
        quantityTotal: '1.705',
        lossTotal: '0',
        sales: '243,83 TL',
        problems: ['mainPartsHeavier'],
      },
    ],
    [
      'a bird over 3,5 kg is flagged and still computed',
      { weightKg: new Big('4') },
      {
        shares: ['18,75%', '4,38%', '3,13%', '16,38%'],
        bone: '2.295',
        bonePercent: '57,38%',
        quantityTotal: '4.000',
        problems: ['weightTooHigh'],
      },
    ],
    [
      'a zero purchase has no markup',
      { buyPrice: new Big(0) },
      {
        purchase: '0,00 TL',
        profit: '245,23 TL',
        markup: '—',
        margin: '100,00%',
        netMargin: '96,24%',
      },
    ],
    [
      'a zero weight has no shares',
      { weightKg: new Big(0) },
      {
        shares: ['—', '—', '—', '—'],
        bonePercent: '—',
        salesPerKg: '—',
        problems: ['weightNotPositive', 'mainPartsHeavier'],
      },
    ],
    [
      'an unreadable bird count prices nothing and does not throw',
      { birds: Number.NaN },
      { sales: '0,00 TL', margin: '—', netMargin: '—', problems: ['birdCountInvalid'] },
    ],
  ])('%s', (_name, changes, expected) => {
    expect(shown(computeWholeChicken({ ...initialInput, ...changes }))).toMatchObject(expected);
  });

  it('keeps percentages on the unrounded amounts and leaves the shared Big settings alone', () => {
    const dp = Big.DP;
    const figures = computeWholeChicken(initialInput);
    expect(figures.salesPerKg?.times('1.845').round(20).toString()).toBe('245.225');
    expect(figures.purchasePerKg.toString()).toBe('103');
    expect(Big.DP).toBe(dp);
  });
});
