/**
 * The selection shared by the records page and the two reports. Setters only change state; the
 * caller redraws (renderRecord, renderMonthly, renderYearly).
 */
import { records, referenceMonth, type ProductionRecord } from './sampleYear';

/** The figure the yearly report charts. */
export type YearlyMeasure = 'volume' | 'efficiency' | 'profit';

const measures: readonly YearlyMeasure[] = ['volume', 'efficiency', 'profit'];

const initialRecord: ProductionRecord = (() => {
  const first = records.find((record) => record.month === referenceMonth);
  if (first === undefined) throw new Error('The sample year has no record in the reference month');
  return first;
})();
const initialMeasure: YearlyMeasure = 'volume';

let currentRecord: ProductionRecord = initialRecord;
let reportMonth: number = referenceMonth;
let yearlyMeasure: YearlyMeasure = initialMeasure;

/** The record the records page shows. */
export function getRecord(): ProductionRecord {
  return currentRecord;
}

/** Makes `record` the current record. */
export function setRecord(record: ProductionRecord): void {
  currentRecord = record;
}

/** The 0-based month of the monthly report. */
export function getMonth(): number {
  return reportMonth;
}

/**
 * Makes `month` the report month. Anything but a whole number from 0 to 11 is ignored, so a
 * "next month" step past December simply stays on December.
 */
export function setMonth(month: number): void {
  if (Number.isInteger(month) && month >= 0 && month <= 11) reportMonth = month;
}

/** The figure the yearly report charts. */
export function getMeasure(): YearlyMeasure {
  return yearlyMeasure;
}

/** Makes `measure` the yearly measure; an unknown key (say, from a stale data attribute) is ignored. */
export function setMeasure(measure: YearlyMeasure): void {
  if (measures.includes(measure)) yearlyMeasure = measure;
}

/** Back to the start-up selection: the first October record, October, "volume". */
export function resetSelection(): void {
  currentRecord = initialRecord;
  reportMonth = referenceMonth;
  yearlyMeasure = initialMeasure;
}
