/**
 * The production records the tracking pages read, from two sources: the sample year (built at
 * start, never stored) and the shifts saved from the daily entry. Pages ask this book for a day,
 * a month or a year and compute their figures from what it hands them.
 *
 * How the sources combine. The sample year is 2025 only. A month of 2025 shows either its
 * sample shifts or its saved shifts, never both: as soon as one shift is saved in a month of
 * 2025, that month shows only saved shifts, and it returns to the sample when its last saved
 * shift is deleted. Every other month of 2025 keeps its published sample figures, and every
 * other year holds saved shifts only. Sample and real figures are therefore never summed into
 * one month, while a year of 2025 may hold months of both kinds (the reports then show the
 * sample banner).
 */
import type Big from 'big.js';
import { formatLongDate } from '../formats';
import type { MonthTotals, UnreadableRecord } from './monthTotals';
import { savedShiftGap, summaryGap } from './yieldGap';
import { readSavedShift, type ShiftSummary, type SavedShift } from './savedShift';
import { records as sampleRecords, sampleYear, type ProductionRecord } from './sampleYear';
import type { ListedRecord, NewRecord, SavedRecordStore, StoredRecord } from './savedRecordStore';
import type { RecordChoice } from './selection';

/** One shift as lists and reports read it, whichever source it comes from. */
export interface ShiftEntry {
  readonly source: 'sample' | 'saved';
  /** The saved record's UUID; "sample:yyyy-mm-dd" for a sample shift. */
  readonly id: string;
  readonly date: string;
  readonly shift: string;
  readonly inputKg: number;
  readonly wholeKg: number;
  readonly backlessKg: number;
  /** Out of 100; null for a saved shift whose product record was incomplete. */
  readonly score: number | null;
  readonly customer: string;
  readonly crew: string;
  /** The saved shift's figures as exact decimal texts; null for a sample shift. */
  readonly summary: ShiftSummary | null;
}

/** The shifts of one month and where they come from. */
export interface MonthEntries {
  readonly year: number;
  /** 0-based. */
  readonly month: number;
  readonly source: 'sample' | 'saved';
  /** In date order, then in saving order. */
  readonly entries: readonly ShiftEntry[];
  /** Saved shifts of the month whose summary cannot be read: kept out of `entries`, named here. */
  readonly unreadable: readonly UnreadableRecord[];
}

/** A month as the year report reads it: the sample month, or the sums of its saved shifts. */
export type YearMonth =
  | { readonly year: number; readonly month: number; readonly source: 'sample' }
  | {
      readonly year: number;
      readonly month: number;
      readonly source: 'saved';
      readonly totals: MonthTotals;
    };

/** A saved shift with everything it holds. */
export type SavedRecord = StoredRecord<ShiftSummary, SavedShift>;

const sampleEntry = (record: ProductionRecord): ShiftEntry => ({
  source: 'sample',
  id: `sample:${record.date}`,
  date: record.date,
  shift: record.shift,
  inputKg: record.inputKg,
  wholeKg: record.wholeKg,
  backlessKg: record.backlessKg,
  score: record.score,
  customer: '',
  crew: '',
  summary: null,
});

function savedEntry(record: ListedRecord): ShiftEntry {
  const summary = record.summary as ShiftSummary;
  return {
    source: 'saved',
    id: record.id,
    date: record.date,
    shift: record.shift,
    inputKg: Number(summary.inputKg),
    wholeKg: Number(summary.wholeKg),
    backlessKg: Number(summary.backlessKg),
    score: typeof summary.score === 'number' ? summary.score : null,
    customer: summary.customer,
    crew: summary.crew,
    summary,
  };
}

/** A month's listed saved shifts: those the reports read, and those they cannot. */
interface SavedMonth {
  readonly entries: ShiftEntry[];
  readonly unreadable: UnreadableRecord[];
}

function savedMonth(listed: readonly ListedRecord[]): SavedMonth {
  const month: SavedMonth = { entries: [], unreadable: [] };
  for (const record of listed) {
    if (record.unreadable === undefined) {
      month.entries.push(savedEntry(record));
    } else {
      const { id, date, shift } = record;
      month.unreadable.push({ id, date, shift, reason: record.unreadable });
    }
  }
  return month;
}

/**
 * The notice of shifts left out because they cannot be read, naming each with its long date,
 * shift and reason; null when there are none.
 */
export function unreadableNotice(records: readonly UnreadableRecord[]): string | null {
  if (records.length === 0) return null;
  const named = records
    .map((record) => `${formatLongDate(record.date)} ${record.shift} (${record.reason})`)
    .join('; ');
  const lead =
    records.length === 1
      ? 'Okunamayan kayıt toplamlara katılmadı'
      : `Okunamayan ${records.length} kayıt toplamlara katılmadı`;
  return `${lead}: ${named}.`;
}

const sampleByMonth: readonly (readonly ShiftEntry[])[] = Array.from({ length: 12 }, (_, month) =>
  sampleRecords.filter((record) => record.month === month).map(sampleEntry),
);

const noShifts: MonthTotals = {
  shifts: 0,
  workedDays: 0,
  inputKg: '0',
  wholeKg: '0',
  backlessKg: '0',
  purchase: '0',
  revenue: '0',
  labor: '0',
  expense: '0',
  profit: '0',
  kilogramsByScore: {},
  yieldGap: '0',
  yieldGapShifts: 0,
  unreadable: [],
};

function readRecord(record: SavedRecord): SavedRecord {
  return { ...record, payload: readSavedShift(record.payload) };
}

function monthOf(date: string): number {
  return Number(date.slice(5, 7)) - 1;
}

function remembered<K, V>(cache: Map<K, Promise<V>>, key: K, read: () => Promise<V>): Promise<V> {
  let value = cache.get(key);
  if (value === undefined) {
    value = read();
    // A failed read is tried again next time instead of being remembered.
    value.catch(() => cache.delete(key));
    cache.set(key, value);
  }
  return value;
}

export class RecordBook {
  private years: Promise<number[]> | null = null;
  private readonly savedByMonth = new Map<string, Promise<SavedMonth>>();
  // A year is read as twelve sums kept by storage, never as its thousand shifts.
  private readonly totalsByYear = new Map<number, Promise<MonthTotals[]>>();
  private readonly totalsByMonth = new Map<string, Promise<MonthTotals>>();
  private readonly listeners = new Set<() => void>();

  constructor(private readonly saved: SavedRecordStore) {}

  /** Called after every save, correction and deletion. */
  onChange(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** The years the reports accept: the sample year and every year holding a saved shift. */
  async reportYears(): Promise<number[]> {
    this.years ??= this.saved.years().catch((error: unknown) => {
      this.years = null;
      throw error;
    });
    const years = new Set([sampleYear, ...(await this.years)]);
    return [...years].sort((a, b) => a - b);
  }

  /**
   * The shifts of a 0-based month under the combination rule above. A saved shift that cannot be
   * read counts as saved: its month shows the other saved shifts and names it, never the sample.
   */
  async month(year: number, month: number): Promise<MonthEntries> {
    const saved = await this.savedOfMonth(year, month);
    if (year === sampleYear && saved.entries.length === 0 && saved.unreadable.length === 0) {
      return { year, month, source: 'sample', entries: sampleByMonth[month] ?? [], unreadable: [] };
    }
    return { year, month, source: 'saved', entries: saved.entries, unreadable: saved.unreadable };
  }

  /** The twelve months of a year, January first, under the combination rule above. */
  async year(year: number): Promise<YearMonth[]> {
    const totals = await this.totalsOfYear(year);
    return Array.from({ length: 12 }, (_, month): YearMonth => {
      const saved = totals[month];
      return saved === undefined ||
        (year === sampleYear && saved.shifts === 0 && saved.unreadable.length === 0)
        ? { year, month, source: 'sample' }
        : { year, month, source: 'saved', totals: saved };
    });
  }

  /** The sums of a 0-based month's saved shifts, whichever source the month shows. */
  async monthTotals(year: number, month: number): Promise<MonthTotals> {
    if (year < 1 || year > 9999) return noShifts;
    const wholeYear = this.totalsByYear.get(year);
    if (wholeYear !== undefined) return (await wholeYear)[month] ?? noShifts;
    return remembered(this.totalsByMonth, `${year}-${month}`, () =>
      this.saved.totalsOfMonth(year, month),
    );
  }

  /**
   * The saved shift of the latest work date (that day's last), where the records and the reports
   * open; null while nothing is saved, so they open on the sample year's start. Reads the years,
   * then one year's sums and one month, never every shift.
   */
  async latestSaved(): Promise<RecordChoice | null> {
    const years = await this.reportYears();
    for (const year of [...years].reverse()) {
      const totals = await this.totalsOfYear(year);
      for (let month = 11; month >= 0; month -= 1) {
        if ((totals[month]?.shifts ?? 0) === 0) continue;
        // Listed by date and, within a day, in the order saved: the last is the latest.
        const latest = (await this.savedOfMonth(year, month)).entries.at(-1);
        if (latest !== undefined) return { date: latest.date, id: latest.id };
      }
    }
    return null;
  }

  /** The shifts of a yyyy-mm-dd day. */
  async day(date: string): Promise<ShiftEntry[]> {
    const year = Number(date.slice(0, 4));
    const month = monthOf(date);
    if (!Number.isInteger(year) || month < 0 || month > 11) return [];
    return (await this.month(year, month)).entries.filter((entry) => entry.date === date);
  }

  /**
   * The yield gap values of saved shifts whose summary was written before it held one, valued
   * from their payload; a shift that cannot be read has none.
   */
  async olderYieldGaps(entries: readonly ShiftEntry[]): Promise<Map<string, Big | null>> {
    const older = entries.filter(
      (entry) => entry.source === 'saved' && summaryGap(entry) === undefined,
    );
    const valued = await Promise.all(
      older.map(async (entry): Promise<[string, Big | null]> => {
        const record = await this.record(entry.id).catch(() => null);
        if (record === null) return [entry.id, null];
        try {
          return [entry.id, savedShiftGap(record.payload).total];
        } catch {
          // A payload another program wrote may not hold what valuing needs: no value, no failed month.
          return [entry.id, null];
        }
      }),
    );
    return new Map(valued);
  }

  /** The shifts of the days `from` to `to` (yyyy-mm-dd, both included), month by month. */
  async between(from: string, to: string): Promise<ShiftEntry[]> {
    const entries: ShiftEntry[] = [];
    let year = Number(from.slice(0, 4));
    let month = monthOf(from);
    const lastYear = Number(to.slice(0, 4));
    const lastMonth = monthOf(to);
    while (year < lastYear || (year === lastYear && month <= lastMonth)) {
      const shown = await this.month(year, month);
      entries.push(...shown.entries.filter((entry) => entry.date >= from && entry.date <= to));
      month += 1;
      if (month === 12) {
        month = 0;
        year += 1;
      }
    }
    return entries;
  }

  /** A saved shift with everything it holds, as this version reads it, or null when it is gone. */
  async record(id: string): Promise<SavedRecord | null> {
    const record = (await this.saved.get(id)) as SavedRecord | null;
    return record === null ? null : readRecord(record);
  }

  async save(record: NewRecord<ShiftSummary, SavedShift>): Promise<SavedRecord> {
    try {
      return readRecord(await this.saved.save(record));
    } finally {
      this.changed();
    }
  }

  async correctPurchase(
    id: string,
    correction: object,
    summary: ShiftSummary,
  ): Promise<SavedRecord> {
    try {
      return readRecord((await this.saved.correctPurchase(id, correction, summary)) as SavedRecord);
    } finally {
      this.changed();
    }
  }

  async remove(id: string): Promise<boolean> {
    try {
      return await this.saved.remove(id);
    } finally {
      this.changed();
    }
  }

  private totalsOfYear(year: number): Promise<MonthTotals[]> {
    // Storage knows four-digit years only; a calendar moved further has nothing there.
    if (year < 1 || year > 9999) return Promise.resolve(Array.from({ length: 12 }, () => noShifts));
    return remembered(this.totalsByYear, year, () => this.saved.monthTotals(year));
  }

  private savedOfMonth(year: number, month: number): Promise<SavedMonth> {
    if (year < 1 || year > 9999) return Promise.resolve({ entries: [], unreadable: [] });
    const prefix = `${String(year).padStart(4, '0')}-${String(month + 1).padStart(2, '0')}`;
    const lastDay = new Date(Date.UTC(year, month + 1, 0)).getUTCDate();
    return remembered(this.savedByMonth, prefix, () =>
      this.saved.list(`${prefix}-01`, `${prefix}-${lastDay}`).then(savedMonth),
    );
  }

  /** Drops everything read so far, for when the storage under the book was replaced. */
  reload(): void {
    this.changed();
  }

  // Even a failed write may have reached storage, so the book reads again either way.
  private changed(): void {
    this.years = null;
    this.totalsByYear.clear();
    this.totalsByMonth.clear();
    this.savedByMonth.clear();
    for (const listener of this.listeners) listener();
  }
}
