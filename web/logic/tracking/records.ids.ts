// The ids the records page's markup defines (pages/records.html), for the page logic;
// pageIds.test.ts checks that the markup holds every one of them.

export const recordsIds = {
  date: 'dailyResultDate',
  dateButton: 'dailyResultDateButton',
  dateText: 'dailyResultDateText',
  typedDate: 'recordDateTyped',
  sampleBanner: 'recordsSampleBanner',
  calendarLegend: 'recordCalendarLegend',
  typedDateHint: 'recordDateTypedHint',
  calendar: 'recordCalendar',
  shiftChoice: 'dailyResultShift',
  title: 'dailyResultTitle',
  empty: 'dailyResultEmpty',
  report: 'dailyResultReport',
  heading: 'dailyResultHeading',
  meta: 'dailyResultMeta',
  shift: 'resultShift',
  wholeInput: 'resultWholeInput',
  backlessInput: 'resultBacklessInput',
  totalInput: 'resultTotalInput',
  outputsBody: 'resultOutputsBody',
  yieldGap: 'resultYieldGapValue',
  yieldGapNote: 'resultYieldGapNote',
  overall: 'resultOverall',
  score: 'resultScore',
  assessment: 'resultAssessment',
  notes: 'resultNotes',
  correctButton: 'correctPurchasePriceBtn',
  deleteButton: 'deleteDailyRecordBtn',
  unreadable: 'recordsUnreadableNotice',
} as const;

/** The purchase correction dialog of a saved shift. */
export const correctionIds = {
  overlay: 'purchaseCorrectionOverlay',
  description: 'purchaseCorrectionDescription',
  whole: 'purchaseCorrectionWhole',
  backless: 'purchaseCorrectionBackless',
  oldPurchase: 'purchaseCorrectionOldPurchase',
  newPurchase: 'purchaseCorrectionNewPurchase',
  profitChange: 'purchaseCorrectionProfitChange',
  error: 'purchaseCorrectionError',
  save: 'purchaseCorrectionSaveBtn',
  cancel: 'purchaseCorrectionCancelBtn',
  close: 'purchaseCorrectionCloseBtn',
} as const;
