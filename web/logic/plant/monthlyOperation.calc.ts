import Big from 'big.js';
import { Exact, percentOf, positivePricePerKg } from './profit';

/** One expense the user added beside the fixed ones. */
export interface ExtraExpense {
  /** Stable key of the expense's field and card. */
  id: string;
  /** Name shown on its load card. */
  name: string;
  /** TL per month. */
  amount: Big;
}

/** Everything the monthly operation plan computes from. */
export interface OperationInput {
  /** Whole chicken input target, kg per month. */
  wholeTargetKg: Big;
  /** Backless breast input target, kg per month. */
  backlessTargetKg: Big;
  /** Cutting electricity, TL per month. */
  electricity: Big;
  /** Consumables, TL per month. */
  supplies: Big;
  /** The salaried labour check box; when on, one salaried worker joins the team. */
  salaryEnabled: boolean;
  /** Total monthly salaries, TL; counted only while `salaryEnabled`. */
  salaries: Big;
  /** The per-kg labour check box. */
  pieceEnabled: boolean;
  /** Number of per-kg workers: a whole number from 0; anything else is taken as 0. */
  pieceWorkers: number;
  /** Pay per per-kg worker, TL per kg that worker processes. */
  pieceRate: Big;
  extras: readonly ExtraExpense[];
  /** Whole chicken purchase price, TL/kg. */
  wholePurchasePerKg: Big;
  /** Whole chicken sales per kg, unrounded; null when the whole chicken page cannot give one. */
  wholeSalesPerKg: Big | null;
  /** Backless breast purchase price, TL/kg. */
  backlessPurchasePerKg: Big;
  /** Backless sales per kg in that page's mode, unrounded; null when it cannot give one. */
  backlessSalesPerKg: Big | null;
}

/**
 * Why the figures need the user's attention; the rest is computed regardless.
 * - `totalTargetZero`: both targets are 0; no load per kilogram can be formed.
 * - `teamSizeZero`: per-kg labour is on with no worker at all; its cost is taken as 0.
 * - `salesUnavailable`: a product page gives no sales per kg; sales and all after it are null.
 */
export type OperationProblem = 'totalTargetZero' | 'teamSizeZero' | 'salesUnavailable';

/** The colour classes of a load card, lightest load first. */
export type LoadColour =
  'cost-green' | 'cost-yellow' | 'cost-orange' | 'cost-red' | 'cost-dark-red';

/** Load per kilogram of total input, TL/kg; null when the total target is 0. */
export interface LoadPerKg {
  electricity: Big | null;
  supplies: Big | null;
  salary: Big | null;
  pieceLabor: Big | null;
  /** "Toplam işçilik": salaried plus per-kg labour. */
  labor: Big | null;
  /** "Toplam gider yükü": all operating expenses; what daily records share over their input. */
  total: Big | null;
  /** One per extra expense, in input order. */
  extras: { id: string; name: string; perKg: Big | null }[];
}

/** All figures of the monthly operation plan, unrounded; display rounds once. */
export interface OperationFigures {
  /** T: whole plus backless target, kg. */
  totalKg: Big;
  /** Per-kg workers plus the one salaried worker when salaried labour is on. */
  teamSize: number;
  /** Salaried labour cost, TL; 0 when off. */
  salaryCost: Big;
  /** Per-kg labour cost, TL; 0 when off or when the team is empty. */
  pieceLaborCost: Big;
  /** E: all operating expenses of the month, TL. */
  expenses: Big;
  perKg: LoadPerKg;
  /** P: purchase of both targets, TL. */
  purchase: Big;
  /** S: sales of both targets, TL; null when a sales per kg is missing. */
  sales: Big | null;
  /** G = S − P, TL. */
  gross: Big | null;
  /** G ÷ P × 100; null also when P is 0. */
  grossMarkup: Big | null;
  /** G ÷ S × 100; null also when S is 0. */
  grossMargin: Big | null;
  /** O = G − E, TL. */
  operatingProfit: Big | null;
  /** O ÷ S × 100; null also when S is 0. */
  netMargin: Big | null;
  /**
   * "Başabaş alış fiyatı" of each input, TL/kg: the purchase price at which O is zero while the
   * other input keeps its price; null when that target is 0, sales are unknown or no positive
   * price breaks even.
   */
  breakEven: { whole: Big | null; backless: Big | null };
  problems: OperationProblem[];
}

/** Expense load per kilogram, purchase, sales and profit of one planned month. */
export function computeOperation(input: OperationInput): OperationFigures {
  const problems: OperationProblem[] = [];
  const zero = new Exact(0);
  const wholeKg = new Exact(input.wholeTargetKg);
  const backlessKg = new Exact(input.backlessTargetKg);
  const totalKg = wholeKg.plus(backlessKg);
  if (totalKg.eq(0)) problems.push('totalTargetZero');

  // An unreadable count must not throw inside Big; the page flags the field itself.
  const pieceWorkers =
    Number.isSafeInteger(input.pieceWorkers) && input.pieceWorkers >= 0 ? input.pieceWorkers : 0;
  const teamSize = pieceWorkers + (input.salaryEnabled ? 1 : 0);
  const salaryCost = input.salaryEnabled ? new Exact(input.salaries) : zero;
  let pieceLaborCost = zero;
  if (input.pieceEnabled) {
    if (teamSize === 0) problems.push('teamSizeZero');
    // The crew shares T equally, so each per-kg worker is paid for T ÷ team kilograms.
    else
      pieceLaborCost = new Exact(input.pieceRate).times(totalKg).times(pieceWorkers).div(teamSize);
  }

  const electricity = new Exact(input.electricity);
  const supplies = new Exact(input.supplies);
  const labor = salaryCost.plus(pieceLaborCost);
  const expenses = input.extras.reduce<Big>(
    (sum, extra) => sum.plus(extra.amount),
    electricity.plus(supplies).plus(labor),
  );
  const perKgOf = (amount: Big): Big | null =>
    totalKg.eq(0) ? null : new Exact(amount).div(totalKg);

  const purchase = wholeKg
    .times(input.wholePurchasePerKg)
    .plus(backlessKg.times(input.backlessPurchasePerKg));
  const sales =
    input.wholeSalesPerKg === null || input.backlessSalesPerKg === null
      ? null
      : wholeKg.times(input.wholeSalesPerKg).plus(backlessKg.times(input.backlessSalesPerKg));
  if (sales === null) problems.push('salesUnavailable');
  const gross = sales === null ? null : sales.minus(purchase);
  const operatingProfit = gross === null ? null : gross.minus(expenses);
  // O = 0 solved for one price: what that input's purchase may cost once the other input's
  // purchase and every expense are paid from the sales.
  const breakEvenOf = (kg: Big, otherPurchase: Big): Big | null =>
    sales === null ? null : positivePricePerKg(sales.minus(expenses).minus(otherPurchase), kg);

  return {
    totalKg,
    teamSize,
    salaryCost,
    pieceLaborCost,
    expenses,
    perKg: {
      electricity: perKgOf(electricity),
      supplies: perKgOf(supplies),
      salary: perKgOf(salaryCost),
      pieceLabor: perKgOf(pieceLaborCost),
      labor: perKgOf(labor),
      total: perKgOf(expenses),
      extras: input.extras.map(({ id, name, amount }) => ({ id, name, perKg: perKgOf(amount) })),
    },
    purchase,
    sales,
    gross,
    grossMarkup: percentOf(gross, purchase),
    grossMargin: percentOf(gross, sales),
    operatingProfit,
    netMargin: percentOf(operatingProfit, sales),
    breakEven: {
      whole: breakEvenOf(wholeKg, backlessKg.times(input.backlessPurchasePerKg)),
      backless: breakEvenOf(backlessKg, wholeKg.times(input.wholePurchasePerKg)),
    },
    problems,
  };
}

/**
 * Lower bounds, TL per kg of input, of each colour above green. Below 1 is a light single line
 * (electricity, consumables); 2.50 to 6 is the usual total with labour, worth watching; from 6
 * the load eats a visible part of a margin earned on 130-170 TL/kg sales, and from 10 it is out
 * of line.
 */
const loadBands: readonly (readonly [lowerBound: Big, colour: LoadColour])[] = [
  [new Big(10), 'cost-dark-red'],
  [new Big(6), 'cost-red'],
  [new Big('2.5'), 'cost-orange'],
  [new Big(1), 'cost-yellow'],
];

/**
 * The colour class of a load card showing `perKg` TL/kg: green below 1.00, yellow from 1.00,
 * orange from 2.50, red from 6.00, dark red from 10.00; null (no class) when there is no load.
 */
export function loadColour(perKg: Big | null): LoadColour | null {
  if (perKg === null) return null;
  // Judged on the 2 decimals the card shows, so "1,00 TL / kg" is never green.
  const shown = perKg.round(2, Big.roundHalfUp);
  return loadBands.find(([lowerBound]) => shown.gte(lowerBound))?.[1] ?? 'cost-green';
}
