import Big from 'big.js';
import { describe, expect, it } from 'vitest';
import { formatKilograms, formatMoney, formatNumber, missingValue } from '../formats';
import {
  computeOperation,
  loadColour,
  type OperationFigures,
  type OperationInput,
} from './monthlyOperation.calc';

const initialInput: OperationInput = {
  wholeTargetKg: new Big('23356.65'),
  backlessTargetKg: new Big('26155.96'),
  electricity: new Big('18000'),
  supplies: new Big('20000'),
  salaryEnabled: true,
  salaries: new Big('35000'),
  pieceEnabled: true,
  pieceWorkers: 3,
  pieceRate: new Big('5'),
  extras: [],
  wholePurchasePerKg: new Big('103.00'),
  // The whole chicken page's sales total ÷ bird weight, unrounded.
  wholeSalesPerKg: new Big('245.225').div('1.845'),
  backlessPurchasePerKg: new Big('136.00'),
  backlessSalesPerKg: new Big('167.2725'),
};

// The page's own formats.
const perKg = (value: Big | null) =>
  value === null ? missingValue : formatNumber(value, 2) + ' TL / kg';
const money = (value: Big | null) => (value === null ? missingValue : formatMoney(value));
const percent = (value: Big | null) =>
  value === null ? missingValue : formatNumber(value, 2) + '%';

/** The figures as the page shows them, so the expectations read like the page. */
function shown(figures: OperationFigures) {
  const { extras, ...cards } = figures.perKg;
  return {
    cards: Object.fromEntries(Object.entries(cards).map(([key, value]) => [key, perKg(value)])),
    colours: Object.fromEntries(
      Object.entries(cards).map(([key, value]): [string, string | null] => [
        key,
        loadColour(value),
      ]),
    ),
    extraCards: extras.map((extra) => `${extra.name} ${perKg(extra.perKg)}`),
    teamSize: figures.teamSize,
    totalKg: formatKilograms(figures.totalKg),
    purchase: money(figures.purchase),
    sales: money(figures.sales),
    gross: money(figures.gross),
    markup: percent(figures.grossMarkup),
    margin: percent(figures.grossMargin),
    expenses: money(figures.expenses),
    operatingProfit: money(figures.operatingProfit),
    netMargin: percent(figures.netMargin),
    problems: figures.problems,
  };
}

const initialShown = {
  cards: {
    electricity: '0,36 TL / kg',
    supplies: '0,40 TL / kg',
    salary: '0,71 TL / kg',
    pieceLabor: '3,75 TL / kg',
    labor: '4,46 TL / kg',
    total: '5,22 TL / kg',
  },
  colours: {
    electricity: 'cost-green',
    supplies: 'cost-green',
    salary: 'cost-green',
    pieceLabor: 'cost-orange',
    labor: 'cost-orange',
    total: 'cost-orange',
  },
  extraCards: [],
  teamSize: 4,
  totalKg: '49.512,610 kg',
  purchase: '5.962.945,51 TL',
  sales: '7.479.581,76 TL',
  gross: '1.516.636,25 TL',
  markup: '25,43%',
  margin: '20,28%',
  expenses: '258.672,29 TL',
  operatingProfit: '1.257.963,96 TL',
  netMargin: '16,82%',
  problems: [],
};

// Per-kg labour off and "salaried with no per-kg worker" must read the same on the page.
const pieceOffShown = {
  cards: {
    salary: '0,71 TL / kg',
    pieceLabor: '0,00 TL / kg',
    labor: '0,71 TL / kg',
    total: '1,47 TL / kg',
  },
  colours: { labor: 'cost-green', total: 'cost-yellow' },
  expenses: '73.000,00 TL',
  operatingProfit: '1.443.636,25 TL',
  netMargin: '19,30%',
  problems: [],
};

const noLoadCards = {
  electricity: missingValue,
  supplies: missingValue,
  salary: missingValue,
  pieceLabor: missingValue,
  labor: missingValue,
  total: missingValue,
};

describe('computeOperation', () => {
  it.each<[string, Partial<OperationInput>, Partial<ReturnType<typeof shown>>]>([
    ['the initial values', {}, initialShown],
    [
      // The team shrinks to the 3 per-kg workers, who now process all of T.
      'salaried labour off',
      { salaryEnabled: false },
      {
        cards: {
          ...initialShown.cards,
          salary: '0,00 TL / kg',
          pieceLabor: '5,00 TL / kg',
          labor: '5,00 TL / kg',
          total: '5,77 TL / kg',
        },
        teamSize: 3,
        expenses: '285.563,05 TL',
        operatingProfit: '1.231.073,20 TL',
        netMargin: '16,46%',
      },
    ],
    ['per-kg labour off', { pieceEnabled: false }, { ...pieceOffShown, teamSize: 4 }],
    ['salaried on with no per-kg worker', { pieceWorkers: 0 }, { ...pieceOffShown, teamSize: 1 }],
    [
      'both labour options off',
      { salaryEnabled: false, pieceEnabled: false },
      {
        cards: {
          ...initialShown.cards,
          salary: '0,00 TL / kg',
          pieceLabor: '0,00 TL / kg',
          labor: '0,00 TL / kg',
          total: '0,77 TL / kg',
        },
        colours: {
          ...initialShown.colours,
          pieceLabor: 'cost-green',
          labor: 'cost-green',
          total: 'cost-green',
        },
        // The workers still count; with per-kg labour off they cost nothing.
        teamSize: 3,
        expenses: '38.000,00 TL',
        operatingProfit: '1.478.636,25 TL',
        netMargin: '19,77%',
        problems: [],
      },
    ],
    [
      'the backless page in skinless mode: sales change, the load does not',
      { backlessSalesPerKg: new Big('179.9655') },
      {
        cards: initialShown.cards,
        colours: initialShown.colours,
        purchase: '5.962.945,51 TL',
        sales: '7.811.579,36 TL',
        gross: '1.848.633,85 TL',
        markup: '31,00%',
        margin: '23,67%',
        expenses: '258.672,29 TL',
        operatingProfit: '1.589.961,56 TL',
        netMargin: '20,35%',
      },
    ],
    [
      'one extra expense of 10000 TL',
      { extras: [{ id: 'rent', name: 'Kira', amount: new Big('10000') }] },
      {
        cards: { ...initialShown.cards, total: '5,43 TL / kg' },
        extraCards: ['Kira 0,20 TL / kg'],
        expenses: '268.672,29 TL',
        operatingProfit: '1.247.963,96 TL',
        netMargin: '16,68%',
      },
    ],
    [
      // Per-kg labour scales with T, so only the fixed expenses remain.
      'no target: no load per kg, nothing sold, nothing thrown',
      {
        wholeTargetKg: new Big(0),
        backlessTargetKg: new Big(0),
        extras: [{ id: 'rent', name: 'Kira', amount: new Big('10000') }],
      },
      {
        cards: noLoadCards,
        colours: { electricity: null, total: null },
        extraCards: [`Kira ${missingValue}`],
        totalKg: '0,000 kg',
        purchase: '0,00 TL',
        sales: '0,00 TL',
        gross: '0,00 TL',
        markup: missingValue,
        margin: missingValue,
        expenses: '83.000,00 TL',
        operatingProfit: '-83.000,00 TL',
        netMargin: missingValue,
        problems: ['totalTargetZero'],
      },
    ],
    [
      'per-kg labour on with nobody to do it',
      { salaryEnabled: false, pieceWorkers: 0 },
      {
        cards: { pieceLabor: '0,00 TL / kg', labor: '0,00 TL / kg', total: '0,77 TL / kg' },
        teamSize: 0,
        expenses: '38.000,00 TL',
        operatingProfit: '1.478.636,25 TL',
        problems: ['teamSizeZero'],
      },
    ],
    [
      'an unreadable worker count is taken as 0 and does not throw',
      { pieceWorkers: Number.NaN },
      { ...pieceOffShown, teamSize: 1 },
    ],
    [
      'whole chicken sales unavailable: the load stays, the results go',
      { wholeSalesPerKg: null },
      {
        cards: initialShown.cards,
        purchase: '5.962.945,51 TL',
        sales: missingValue,
        gross: missingValue,
        markup: missingValue,
        margin: missingValue,
        expenses: '258.672,29 TL',
        operatingProfit: missingValue,
        netMargin: missingValue,
        problems: ['salesUnavailable'],
      },
    ],
    [
      'backless sales unavailable',
      { backlessSalesPerKg: null },
      { sales: missingValue, operatingProfit: missingValue, problems: ['salesUnavailable'] },
    ],
    [
      'free purchase has no markup',
      { wholePurchasePerKg: new Big(0), backlessPurchasePerKg: new Big(0) },
      { purchase: '0,00 TL', gross: '7.479.581,76 TL', markup: missingValue, margin: '100,00%' },
    ],
  ])('%s', (_name, changes, expected) => {
    expect(shown(computeOperation({ ...initialInput, ...changes }))).toMatchObject(expected);
  });

  it('keeps every figure unrounded and leaves the shared Big settings alone', () => {
    const dp = Big.DP;
    const figures = computeOperation(initialInput);
    // 5 × 49512.61 × 3 ÷ 4, exactly.
    expect(figures.pieceLaborCost.toString()).toBe('185672.2875');
    expect(figures.expenses.toString()).toBe('258672.2875');
    expect(figures.perKg.total?.times(figures.totalKg).round(20).toString()).toBe('258672.2875');
    expect(Big.DP).toBe(dp);
  });
});

describe('loadColour', () => {
  it.each<[string | null, ReturnType<typeof loadColour>]>([
    [null, null],
    ['0', 'cost-green'],
    ['0.36', 'cost-green'],
    ['0.40', 'cost-green'],
    ['0.71', 'cost-green'],
    ['0.994', 'cost-green'],
    // Shown as "1,00 TL / kg", so it takes the colour of 1.00.
    ['0.995', 'cost-yellow'],
    ['1', 'cost-yellow'],
    ['2.49', 'cost-yellow'],
    ['2.5', 'cost-orange'],
    ['3.75', 'cost-orange'],
    ['4.46', 'cost-orange'],
    ['5.22', 'cost-orange'],
    ['5.99', 'cost-orange'],
    ['6', 'cost-red'],
    ['9.99', 'cost-red'],
    ['10', 'cost-dark-red'],
    ['250', 'cost-dark-red'],
  ])('%s TL/kg → %s', (value, colour) => {
    expect(loadColour(value === null ? null : new Big(value))).toBe(colour);
  });
});
