// The ids the monthly operation page's markup defines, apart from the markup so the model can
// name its fields without importing it.

/** The ids this markup defines, for the page logic. */
export const operationIds = {
  page: 'system3Content',
  error: 'projectionError',
  editButton: 'projectionEditModeBtn',
  editStatus: 'projectionEditModeStatus',
  wholeTarget: 'projectionWholeTargetKg',
  backlessTarget: 'projectionBacklessTargetKg',
  electricity: 'projectionElectricity',
  supplies: 'projectionSupplies',
  salaryEnabled: 'projectionSalaryEnabled',
  salaries: 'projectionSalaries',
  pieceEnabled: 'projectionPieceEnabled',
  pieceWorkers: 'projectionPieceWorkers',
  pieceRate: 'projectionPieceRate',
  extraExpenses: 'projectionExtraExpenses',
  addExpense: 'addProjectionExpenseBtn',
  extraCosts: 'projectionExtraCosts',
} as const;

/** The ids of the page's figures, by the name of the figure. */
export const operationFigureIds = {
  electricityPerKg: 'projectionElectricityPerKg',
  suppliesPerKg: 'projectionSuppliesPerKg',
  salaryPerKg: 'projectionSalaryPerKg',
  pieceLaborPerKg: 'projectionPieceLaborPerKg',
  laborPerKg: 'projectionLaborPerKg',
  overheadPerKg: 'projectionOverheadPerKg',
  monthlyKg: 'projectionMonthlyKg',
  purchase: 'projectionPurchaseCost',
  revenue: 'projectionMonthlyRevenue',
  expenses: 'projectionFixedCosts',
  gross: 'projectionGrossProfit',
  grossMarkup: 'projectionGrossMarkup',
  grossMargin: 'projectionGrossMargin',
  operatingProfit: 'projectionOperatingProfit',
  netMargin: 'projectionNetMargin',
  wholeBreakEven: 'projectionWholeBreakEven',
  backlessBreakEven: 'projectionBacklessBreakEven',
} as const;

export type OperationFigure = keyof typeof operationFigureIds;

/** The cells and boxes that turn red while their figure is below zero. */
export const operationSignedCards: Readonly<Partial<Record<OperationFigure, string>>> = {
  gross: 'projectionGrossProfitCard',
  grossMarkup: 'projectionGrossMarkupCard',
  grossMargin: 'projectionGrossMarginCard',
  operatingProfit: 'projectionProfitCard',
  netMargin: 'projectionNetMarginCard',
};
