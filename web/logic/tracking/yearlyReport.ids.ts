// The ids the yearly report's markup defines (pages/yearly-report.html), for the page logic;
// pageIds.test.ts checks that the markup holds every one of them.

export const yearlyReportIds = {
  view: 'yearlyReportView',
  field: 'yearlyResultYear',
  title: 'yearlyResultTitle',
  measureSwitch: 'yearlyMeasureSwitch',
  chartTitle: 'yearlyChartTitle',
  chartDescription: 'yearlyChartDescription',
  chartLegend: 'yearlyChartLegend',
  chart: 'yearlyProductionChart',
  tableTitle: 'yearlyTableTitle',
  empty: 'yearlyResultEmpty',
  tableWrap: 'yearlyResultTableWrap',
  head: 'yearlyResultsHead',
  body: 'yearlyResultsBody',
  foot: 'yearlyResultsFoot',
  financialNote: 'yearlyFinancialNote',
  unreadable: 'yearlyUnreadableNotice',
  plantChoice: 'yearlyPlantChoice',
  plant: 'yearlyPlant',
  plantsPanel: 'yearlyPlantsPanel',
  plantsHead: 'yearlyPlantsHead',
  plantsBody: 'yearlyPlantsBody',
  plantsFoot: 'yearlyPlantsFoot',
} as const;

/** The ids of the year's cards, by the name of the figure. */
export const yearlyCardIds = {
  processedKg: 'yearlyProcessedKg',
  score: 'yearlyScore',
  workedDays: 'yearlyWorkedDays',
  shifts: 'yearlyShifts',
  purchase: 'yearlyPurchase',
  revenue: 'yearlyRevenue',
  gross: 'yearlyGross',
  markup: 'yearlyMarkup',
  fixed: 'yearlyFixed',
  labor: 'yearlyLabor',
  overhead: 'yearlyOverhead',
  profit: 'yearlyProfit',
  margin: 'yearlyMargin',
  yieldGap: 'yearlyYieldGap',
  yieldGapShifts: 'yearlyYieldGapShifts',
} as const;

export type YearlyCard = keyof typeof yearlyCardIds;
