// The ids the whole chicken page's markup defines, apart from the markup so the model can name
// its fields without importing it.

/** The ids this markup defines, for the page logic. */
export const wholeIds = {
  page: 'system1Content',
  error: 'error',
  editButton: 'editModeBtn',
  editStatus: 'editModeStatus',
  buyPrice: 'buyPrice',
  buyPriceHint: 'buyPriceHint',
  weight: 'wholeWeight',
  weightHint: 'wholeWeightHint',
  laborPerKg: 'wholeLaborPerKg',
  cartonFields: 'wholeCartonFields',
  cartonCount: 'wholeCartonCount',
  perCarton: 'wholeBirdsPerCarton',
  cartonError: 'wholeCartonError',
  partsBody: 'partsBody',
  bonePrice: 'wholeBonePrice',
  boneSourceList: 'boneSourceList',
} as const;

/** The ids of the page's figures, by the name of the figure. */
export const wholeFigureIds = {
  boneWeight: 'boneWeightValue',
  bonePercent: 'bonePercentValue',
  boneRevenue: 'boneRevenueFact',
  quantityTotal: 'wholeQuantityTotal',
  lossTotal: 'totalFireValue',
  saleTotal: 'productSaleTotal',
  purchase: 'wholePurchaseFact',
  sales: 'wholeSalesFact',
  laborAmount: 'wholeLaborAmountFact',
  profit: 'profitAfterLaborFact',
  markup: 'laborMarkupFact',
  margin: 'laborMarginFact',
  netMargin: 'wholeNetMarginFact',
  boneSourceCount: 'boneSourceCount',
  breakEven: 'wholeBreakEvenPrice',
} as const;

export type WholeFigure = keyof typeof wholeFigureIds;
