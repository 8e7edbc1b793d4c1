import Big from 'big.js';

/**
 * Exact decimals for the costing pages' arithmetic. A clone, so the division precision set here
 * never changes the shared Big settings that other modules rely on.
 */
export const Exact = Big();
// Enough places that a share, a per-kilogram figure or a margin still rounds right after one more ×100.
Exact.DP = 30;

/** part ÷ whole × 100; null where either is unknown or there is no whole to divide by. */
export function percentOf(part: Big | null, whole: Big | null): Big | null {
  return part === null || whole === null || whole.eq(0) ? null : part.div(whole).times(100);
}

/** What a product page earns from the weight it processes; labour is shown, not deducted. */
export interface ProfitFigures {
  /** Sales S, TL. */
  sales: Big;
  /** Purchase P: purchase price × processed weight, TL. */
  purchase: Big;
  /** Labour L: labour per kg × processed weight, TL. */
  labor: Big;
  /** S − P; labour is not deducted. */
  profit: Big;
  /** "Kâr oranı": profit ÷ P × 100; null when P is 0. */
  markupPercent: Big | null;
  /** "Kâr marjı": profit ÷ S × 100; null when S is 0. */
  marginPercent: Big | null;
  /** "Net kâr marjı": (profit − L) ÷ S × 100; null when S is 0. */
  netMarginPercent: Big | null;
  /** S ÷ processed weight, TL/kg, for the monthly operation plan; null when nothing is processed. */
  salesPerKg: Big | null;
  /** The purchase price, TL/kg: P ÷ processed weight is that price whatever the weight. */
  purchasePerKg: Big;
  /**
   * "Başabaş alış fiyatı": the purchase price, TL/kg, at which the profit after labour is zero,
   * (S − L) ÷ processed weight; null when nothing is processed or no positive price breaks even.
   */
  breakEvenPerKg: Big | null;
}

/** `amount` ÷ `kg` as a price, TL/kg; null when there is no weight or the price is not positive. */
export function positivePricePerKg(amount: Big, kg: Big): Big | null {
  if (kg.lte(0)) return null;
  const price = new Exact(amount).div(kg);
  return price.gt(0) ? price : null;
}

/** Purchase, labour, profit and margins of processing `processedKg` that sells for `sales`. */
export function profitFigures(
  sales: Big,
  processedKg: Big,
  prices: { readonly buyPrice: Big; readonly laborPerKg: Big },
): ProfitFigures {
  const purchase = processedKg.times(prices.buyPrice);
  const labor = processedKg.times(prices.laborPerKg);
  const profit = sales.minus(purchase);
  return {
    sales,
    purchase,
    labor,
    profit,
    markupPercent: percentOf(profit, purchase),
    marginPercent: percentOf(profit, sales),
    netMarginPercent: percentOf(profit.minus(labor), sales),
    salesPerKg: processedKg.eq(0) ? null : sales.div(processedKg),
    purchasePerKg: new Exact(prices.buyPrice),
    breakEvenPerKg: positivePricePerKg(sales.minus(labor), processedKg),
  };
}
