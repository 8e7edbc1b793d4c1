/**
 * The selection shared by the records page and the two reports. Setters only change state; the
 * caller redraws (renderRecord, renderMonthly, renderYearly).
 */
import { records, referenceMonth, sampleYear } from './sampleYear';

/** The figure the yearly report charts. */
export type YearlyMeasure = 'volume' | 'efficiency' | 'profit';

/** A shift of a day: its date, and the identity of the chosen shift when the day has several. */
export interface RecordChoice {
  readonly date: string;
  readonly id: string;
}

const measures: readonly YearlyMeasure[] = ['volume', 'efficiency', 'profit'];

const initialRecord: RecordChoice = (() => {
  const first = records.find((record) => record.month === referenceMonth);
  if (first === undefined) throw new Error('The sample year has no record in the reference month');
  return { date: first.date, id: `sample:${first.date}` };
})();
const initialMeasure: YearlyMeasure = 'volume';

let currentRecord: RecordChoice = initialRecord;
let reportYear = sampleYear;
let reportMonth: number = referenceMonth;
let yearlyYear = sampleYear;
let yearlyMeasure: YearlyMeasure = initialMeasure;

/** The shift the records page shows. */
export function getRecord(): RecordChoice {
  return currentRecord;
}

/** Makes `record` the current shift. */
export function setRecord(record: RecordChoice): void {
  currentRecord = record;
}

/** The 0-based month of the monthly report. */
export function getMonth(): number {
  return reportMonth;
}

/** The year of the monthly report. */
export function getMonthYear(): number {
  return reportYear;
}

/**
 * Makes `month` the report month, in `year` when given. Anything but a whole month from 0 to 11
 * of a whole year from 1 to 9999 is ignored, so a "next month" step past December stays there.
 */
export function setMonth(month: number, year: number = reportYear): void {
  if (!Number.isInteger(month) || month < 0 || month > 11) return;
  if (!Number.isInteger(year) || year < 1 || year > 9999) return;
  reportMonth = month;
  reportYear = year;
}

/** The year of the yearly report. */
export function getYear(): number {
  return yearlyYear;
}

/** Makes `year` the yearly report's year; anything but a whole year from 1 to 9999 is ignored. */
export function setYear(year: number): void {
  if (Number.isInteger(year) && year >= 1 && year <= 9999) yearlyYear = year;
}

/** The figure the yearly report charts. */
export function getMeasure(): YearlyMeasure {
  return yearlyMeasure;
}

/** Makes `measure` the yearly measure; an unknown key (say, from a stale data attribute) is ignored. */
export function setMeasure(measure: YearlyMeasure): void {
  if (measures.includes(measure)) yearlyMeasure = measure;
}

/** Back to the start-up selection: the first October record, October 2025, 2025, "volume". */
export function resetSelection(): void {
  currentRecord = initialRecord;
  reportYear = sampleYear;
  reportMonth = referenceMonth;
  yearlyYear = sampleYear;
  yearlyMeasure = initialMeasure;
}
