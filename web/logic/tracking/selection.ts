/**
 * What the records page and the two reports start on and what the reports are showing. Setters
 * only change state; the page redraws.
 */
import type { PlantScope, RecordChoice } from '../records/model';
import { records, referenceMonth, sampleYear } from '../records/sampleYear';

/** The figure the yearly report charts. */
export type YearlyMeasure = 'volume' | 'efficiency' | 'profit';

const measures: readonly YearlyMeasure[] = ['volume', 'efficiency', 'profit'];

/** The shift the records page opens on: the first record of the sample year's reference month. */
export function initialRecord(): RecordChoice {
  const first = records.find((record) => record.month === referenceMonth);
  if (first === undefined) throw new Error('The sample year has no record in the reference month');
  return { date: first.date, id: `sample:${first.date}` };
}

/** The month of the monthly report and the year and measure of the yearly one. */
export class ReportSelection {
  private reportYear = sampleYear;
  private reportMonth: number = referenceMonth;
  private yearlyYear = sampleYear;
  private yearlyMeasure: YearlyMeasure = 'volume';
  private reportPlants: PlantScope = 'this';

  /** Whose shifts both reports show on a shared server: this plant's, or "Tüm tesisler". */
  plants(): PlantScope {
    return this.reportPlants;
  }

  setPlants(plants: PlantScope): void {
    this.reportPlants = plants;
  }

  /** The 0-based month of the monthly report. */
  month(): number {
    return this.reportMonth;
  }

  /** The year of the monthly report. */
  monthYear(): number {
    return this.reportYear;
  }

  /**
   * Makes `month` the report month, in `year` when given. Anything but a whole month from 0 to 11
   * of a whole year from 1 to 9999 is ignored, so a "next month" step past December stays there.
   */
  setMonth(month: number, year: number = this.reportYear): void {
    if (!Number.isInteger(month) || month < 0 || month > 11) return;
    if (!Number.isInteger(year) || year < 1 || year > 9999) return;
    this.reportMonth = month;
    this.reportYear = year;
  }

  /** The year of the yearly report. */
  year(): number {
    return this.yearlyYear;
  }

  /** Makes `year` the yearly report's year; anything but a whole year from 1 to 9999 is ignored. */
  setYear(year: number): void {
    if (Number.isInteger(year) && year >= 1 && year <= 9999) this.yearlyYear = year;
  }

  /** The figure the yearly report charts. */
  measure(): YearlyMeasure {
    return this.yearlyMeasure;
  }

  /** Makes `measure` the yearly measure; an unknown key (say, from a stale data attribute) is ignored. */
  setMeasure(measure: YearlyMeasure): void {
    if (measures.includes(measure)) this.yearlyMeasure = measure;
  }
}
