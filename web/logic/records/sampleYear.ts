/** The sample production year: one record per weekday of 2025, built from the month table by a fixed rule. */

/** The year that all sample records, the month table and the reports belong to. */
export const sampleYear = 2025;

/** October: the month the tracking pages open on and the calendar's "Bugün" returns to. */
export const referenceMonth = 9;

/** One month of the sample year: tonnes (one decimal), score out of 100, profit in whole lira. */
export interface MonthSummary {
  readonly volume: number;
  readonly score: number;
  readonly profit: number;
}

/** The twelve month summaries, January first; the row index is the month index. */
export const monthTable: readonly MonthSummary[] = Object.freeze(
  (
    [
      [17.8, 85, 392000],
      [18.4, 88, 426000],
      [19.1, 90, 467000],
      [18.7, 87, 441000],
      [20.2, 91, 511000],
      [19.6, 89, 483000],
      [21.3, 93, 558000],
      [20.8, 92, 539000],
      [19.4, 88, 472000],
      [22.1, 94, 592000],
      [21.6, 91, 564000],
      [20.5, 90, 528000],
    ] as const
  ).map(([volume, score, profit]) => Object.freeze({ volume, score, profit })),
);

/** The shift names of the daily entry page; the sample year uses "Gündüz" and "Akşam" only. */
export type ShiftName = 'Gündüz' | 'Akşam' | 'Gece' | 'Diğer';

/**
 * One worked shift. `date` is yyyy-mm-dd, `month` its 0-based month; all amounts are whole
 * kilograms and `wholeKg` + `backlessKg` = `inputKg`.
 */
export interface ProductionRecord {
  readonly date: string;
  readonly month: number;
  readonly shift: ShiftName;
  readonly inputKg: number;
  readonly score: number;
  readonly wholeKg: number;
  readonly backlessKg: number;
}

/**
 * Nearest whole number, an exact half going up, applied to the double as computed
 * (850 × 0.69 is the double 586.5, so it gives 587, where halves-to-even would give 586).
 */
export function roundHalfUp(value: number): number {
  // Math.round is exactly "half toward +∞" on the double, without the x + 0.5 error near ½.
  return Math.round(value);
}

/** Number of days in a 0-based month of `year` (the sample year by default). */
export function daysInMonth(month: number, year: number = sampleYear): number {
  checkMonth(month);
  // Day 0 of the next month is the last day of this one; UTC keeps the machine's zone out.
  return new Date(Date.UTC(year, month + 1, 0)).getUTCDate();
}

/** The Monday-to-Friday dates (yyyy-mm-dd) of a month of the sample year, in calendar order; no holidays. */
export function workingDaysOfMonth(month: number): string[] {
  const days: string[] = [];
  const lastDay = daysInMonth(month);
  for (let day = 1; day <= lastDay; day++) {
    const weekday = new Date(Date.UTC(sampleYear, month, day)).getUTCDay();
    if (weekday !== 0 && weekday !== 6) days.push(isoDate(sampleYear, month, day));
  }
  return days;
}

const lowestScore = 76;
const highestScore = 98;
const wholeShare = 0.69;
// The day offsets -42 … +42 kg around the month's mean, repeating every seven working days.
const offsetCycle = 7;
const offsetStepKg = 14;

/**
 * Builds the 261 sample records from `monthTable`. Shift and score follow the running index over
 * the whole year, so their patterns carry on from one month into the next; the last working day
 * of a month takes the remainder so the month adds up exactly to its table total.
 */
export function buildSampleYear(): ProductionRecord[] {
  const built: ProductionRecord[] = [];
  monthTable.forEach(({ volume, score: monthScore }, month) => {
    const days = workingDaysOfMonth(month);
    const monthTotalKg = roundHalfUp(volume * 1000);
    let givenKg = 0;
    days.forEach((date, position) => {
      const runningIndex = built.length;
      const inputKg =
        position === days.length - 1
          ? monthTotalKg - givenKg
          : roundHalfUp(monthTotalKg / days.length + ((position % offsetCycle) - 3) * offsetStepKg);
      givenKg += inputKg;
      const wholeKg = roundHalfUp(inputKg * wholeShare);
      built.push({
        date,
        month,
        shift: runningIndex % 3 === 0 ? 'Akşam' : 'Gündüz',
        inputKg,
        score: Math.min(highestScore, Math.max(lowestScore, monthScore + (runningIndex % 9) - 4)),
        wholeKg,
        backlessKg: inputKg - wholeKg,
      });
    });
  });
  return built;
}

/** The sample records in ascending date order, built once when the module loads; read only. */
export const records: readonly ProductionRecord[] = Object.freeze(
  buildSampleYear().map((record) => Object.freeze(record)),
);

const recordsByDate = new Map<string, ProductionRecord>();
for (const record of records) {
  // The first record of a date wins, should a date ever carry more than one shift.
  if (!recordsByDate.has(record.date)) recordsByDate.set(record.date, record);
}

/** The month table row of a 0-based month; throws RangeError outside 0..11. */
export function monthSummary(month: number): MonthSummary {
  checkMonth(month);
  const summary = monthTable[month];
  if (summary === undefined) throw new RangeError(`No month summary for ${month}`);
  return summary;
}

/** The records of a 0-based month in date order; empty for any other number. */
export function recordsOfMonth(month: number): ProductionRecord[] {
  return records.filter((record) => record.month === month);
}

/** The first record of a yyyy-mm-dd date, or null (weekends, other years, malformed text). */
export function recordOfDate(date: string): ProductionRecord | null {
  return recordsByDate.get(date) ?? null;
}

function checkMonth(month: number): void {
  if (!Number.isInteger(month) || month < 0 || month > 11) {
    throw new RangeError(`Month index must be a whole number from 0 to 11, got ${month}`);
  }
}

function isoDate(year: number, month: number, day: number): string {
  return `${year}-${String(month + 1).padStart(2, '0')}-${String(day).padStart(2, '0')}`;
}
