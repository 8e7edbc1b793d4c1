// The ids the backless breast page's markup defines, apart from the markup so the model can name
// its fields without importing it.

/** The ids this markup defines, for the page logic. */
export const backlessIds = {
  page: 'system2Content',
  error: 'backlessError',
  editButton: 'backlessEditModeBtn',
  editStatus: 'backlessEditModeStatus',
  buyPrice: 'backlessBuyPrice',
  buyPriceHint: 'backlessBuyPriceHint',
  weight: 'backlessWeight',
  weightHint: 'backlessWeightHint',
  cartonFields: 'backlessCartonFields',
  cartonCount: 'backlessCartonCount',
  perCarton: 'backlessItemsPerCarton',
  cartonError: 'backlessCartonError',
  modeSelect: 'backlessModeSelect',
  lossCell: 'backlessFireCell',
  lossRate: 'backlessFireRate',
  salePrice: 'backlessSalePrice',
  bonePrice: 'backlessBonePrice',
  laborPerKg: 'backlessLaborPerKg',
} as const;

/** The ids of the page's figures, by the name of the figure. */
export const backlessFigureIds = {
  lossPercent: 'backlessFirePercent',
  sold: 'backlessSold',
  productRevenue: 'backlessProductRevenue',
  boneWeight: 'backlessBoneWeight',
  boneRevenue: 'backlessBoneFact',
  purchase: 'backlessPurchaseFact',
  sales: 'backlessSalesFact',
  laborAmount: 'backlessLaborAmountFact',
  profit: 'backlessProfitTotalFact',
  markup: 'backlessMarkupFact',
  margin: 'backlessGrossMarginFact',
  netMargin: 'backlessNetMarginFact',
  breakEven: 'backlessBreakEvenPrice',
} as const;

export type BacklessFigure = keyof typeof backlessFigureIds;
