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
import { formatLongDate } from '../formats';
import type {
  ListedShift,
  MonthListing,
  MonthOfYear,
  NewRecord,
  PlantScope,
  PlantsYear,
  RecordChoice,
  SavedRecord,
  UnreadableRecord,
} from './model';
import { sampleYear } from './sampleYear';
import type { SavedShift, ShiftSummary } from './savedShiftModel';
import type { RecordSource } from './source';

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

/**
 * What a month listed while the shared server was out of reach says: why, and that only the shifts
 * waiting on this computer show; null for a whole month.
 */
export function shortfallNotice(listing: Pick<MonthListing, 'shortfall'>): string | null {
  if (listing.shortfall === undefined) return null;
  return `${listing.shortfall.replace(/\.$/u, '')}. Yalnızca bu bilgisayarda gönderilmeyi bekleyen vardiyalar gösteriliyor.`;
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

/** Whether a saved month holds nothing at all, not even a shift that cannot be read. */
const holdsNothing = (month: MonthOfYear): boolean =>
  month.sums.shifts === 0 && month.unreadable.length === 0;

export class RecordBook {
  private readonly years = new Map<PlantScope, Promise<number[]>>();
  private readonly savedByMonth = new Map<string, Promise<MonthListing>>();
  private readonly savedByYear = new Map<string, Promise<MonthOfYear[]>>();
  private readonly savedPlantsYear = new Map<number, Promise<PlantsYear>>();
  private plant: Promise<string | null> | null = null;
  private readonly listeners = new Set<() => void>();

  constructor(
    private readonly saved: RecordSource,
    private readonly sample: RecordSource,
  ) {}

  /** Called after every save, correction and deletion. */
  onChange(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /**
   * The years the reports accept: the sample year and every year holding a saved shift of
   * `plants` (this plant's unless every plant's is asked for).
   */
  async reportYears(plants: PlantScope = 'this'): Promise<number[]> {
    const saved = remembered(this.years, plants, () => this.saved.years(plants));
    const years = new Set([...(await this.sample.years()), ...(await saved)]);
    return [...years].sort((a, b) => a - b);
  }

  /**
   * This computer's plant when the shifts live on a shared server, asked once; null on a computer
   * of its own, where no plant choice is offered.
   */
  sharedPlant(): Promise<string | null> {
    this.plant ??= (this.saved.sharedPlant?.() ?? Promise.resolve(null)).catch(() => {
      this.plant = null;
      return null;
    });
    return this.plant;
  }

  /**
   * A 0-based month with its sums under the combination rule above. A saved shift that cannot
   * be read counts as saved: its month shows the other saved shifts and names it, never the sample.
   */
  async month(year: number, month: number, plants: PlantScope = 'this'): Promise<MonthListing> {
    const saved = await this.savedMonth(year, month, plants);
    return year === sampleYear && holdsNothing(saved) ? this.sample.month(year, month) : saved;
  }

  /** The twelve months of a year, January first, under the combination rule above. */
  async year(year: number, plants: PlantScope = 'this'): Promise<MonthOfYear[]> {
    return this.withSample(year, await this.savedYear(year, plants));
  }

  /**
   * Every plant's year: its months under the combination rule above, and each plant's saved
   * months; null where the shifts live on no shared server.
   */
  async plantsYear(year: number): Promise<PlantsYear | null> {
    const read = this.saved.plantsYear?.bind(this.saved);
    if (read === undefined) return null;
    const saved = await remembered(this.savedPlantsYear, year, () => read(year));
    return { months: await this.withSample(year, saved.months), plants: saved.plants };
  }

  private async withSample(year: number, saved: readonly MonthOfYear[]): Promise<MonthOfYear[]> {
    if (year !== sampleYear) return [...saved];
    const sample = await this.sample.year(year);
    return saved.map((month, index) => (holdsNothing(month) ? (sample[index] ?? month) : month));
  }

  /**
   * The saved shift of the latest work date (that day's last), where the records and the reports
   * open; null while nothing is saved, so they open on the sample year's start. Reads the years,
   * then one year's sums and one month, never every shift.
   */
  async latestSaved(): Promise<RecordChoice | null> {
    for (const year of [...(await this.reportYears())].reverse()) {
      const months = await this.savedYear(year);
      for (let month = 11; month >= 0; month -= 1) {
        if ((months[month]?.sums.shifts ?? 0) === 0) continue;
        // Listed by date and, within a day, in the order saved: the last is the latest.
        const latest = (await this.savedMonth(year, month)).shifts.at(-1);
        if (latest !== undefined) return { date: latest.date, id: latest.id };
      }
    }
    return null;
  }

  /** The shifts of a yyyy-mm-dd day. */
  async day(date: string): Promise<ListedShift[]> {
    const year = Number(date.slice(0, 4));
    const month = monthOf(date);
    if (!Number.isInteger(year) || month < 0 || month > 11) return [];
    return (await this.month(year, month)).shifts.filter((shift) => shift.date === date);
  }

  /** The shifts of the days `from` to `to` (yyyy-mm-dd, both included), month by month. */
  async between(from: string, to: string, plants: PlantScope = 'this'): Promise<ListedShift[]> {
    const shifts: ListedShift[] = [];
    let year = Number(from.slice(0, 4));
    let month = monthOf(from);
    const lastYear = Number(to.slice(0, 4));
    const lastMonth = monthOf(to);
    while (year < lastYear || (year === lastYear && month <= lastMonth)) {
      const shown = await this.month(year, month, plants);
      shifts.push(...shown.shifts.filter((shift) => shift.date >= from && shift.date <= to));
      month += 1;
      if (month === 12) {
        month = 0;
        year += 1;
      }
    }
    return shifts;
  }

  /** A saved shift with everything it holds, as this version reads it, or null when it is gone. */
  record(id: string): Promise<SavedRecord | null> {
    return this.saved.record(id);
  }

  async save(record: NewRecord<ShiftSummary, SavedShift>): Promise<SavedRecord> {
    try {
      return await this.saved.save(record);
    } finally {
      this.changed();
    }
  }

  async correctPurchase(
    id: string,
    correction: object,
    summary: ShiftSummary,
    expectedVersion?: number,
  ): Promise<SavedRecord> {
    try {
      return await this.saved.correctPurchase(id, correction, summary, expectedVersion);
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

  // A year is read as twelve sums kept by storage, never as its thousand shifts.
  private savedYear(year: number, plants: PlantScope = 'this'): Promise<MonthOfYear[]> {
    return remembered(this.savedByYear, `${year}-${plants}`, () => this.saved.year(year, plants));
  }

  private savedMonth(
    year: number,
    month: number,
    plants: PlantScope = 'this',
  ): Promise<MonthListing> {
    return remembered(this.savedByMonth, `${year}-${month}-${plants}`, () =>
      this.saved.month(year, month, plants),
    );
  }

  /** Drops everything read so far, for when the storage under the book was replaced. */
  reload(): void {
    this.changed();
  }

  // Even a failed write may have reached storage, so the book reads again either way.
  private changed(): void {
    this.years.clear();
    this.savedByYear.clear();
    this.savedByMonth.clear();
    this.savedPlantsYear.clear();
    for (const listener of this.listeners) listener();
  }
}
