// The ids the monthly report's markup defines (pages/monthly-report.html), for the page logic;
// pageIds.test.ts checks that the markup holds every one of them.

export const monthlyReportIds = {
  view: 'monthlyReportView',
  field: 'monthlyResultMonth',
  button: 'monthlyResultMonthButton',
  text: 'monthlyResultMonthText',
  picker: 'monthlyMonthPicker',
  empty: 'monthlyResultEmpty',
  tableWrap: 'monthlyResultTableWrap',
  rows: 'monthlyResultsBody',
  worstShift: 'monthlyWorstShiftBtn',
  unreadable: 'monthlyUnreadableNotice',
  attentionShifts: 'monthlyAttentionShifts',
  plantChoice: 'monthlyPlantChoice',
  plant: 'monthlyPlant',
} as const;

/** The ids of the report's figures, by the name of the figure. */
export const monthlyFigureIds = {
  title: 'monthlyResultTitle',
  calendarDays: 'monthlyCalendarDays',
  workedDays: 'monthlyWorkedDays',
  remainingDays: 'monthlyRemainingDays',
  processedKg: 'monthlyProcessedKg',
  score: 'monthlyProductionScore',
  goodDays: 'monthlyGoodDays',
  attentionDays: 'monthlyAttentionDays',
  shifts: 'trackedOperationShifts',
  wholeKg: 'trackedOperationWholeKg',
  backlessKg: 'trackedOperationBacklessKg',
  totalKg: 'trackedOperationTotalKg',
  purchase: 'trackedOperationPurchase',
  revenue: 'trackedOperationRevenue',
  gross: 'trackedOperationGross',
  markup: 'trackedOperationMarkup',
  fixed: 'trackedOperationFixed',
  labor: 'trackedOperationLabor',
  overhead: 'trackedOperationOverhead',
  profit: 'trackedOperationProfit',
  margin: 'trackedOperationMargin',
  yieldGap: 'trackedOperationYieldGap',
} as const;

export type MonthlyFigure = keyof typeof monthlyFigureIds;
