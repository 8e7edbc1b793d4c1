/**
 * Where shifts come from: the sample year built in memory, or the host's storage. Both answer in
 * the same shapes; a month comes with its sums in one answer, a year as twelve sums, never as
 * its shifts. Months are 0-based.
 */
import type {
  MonthListing,
  MonthOfYear,
  NewRecord,
  PlantScope,
  PlantsYear,
  SavedRecord,
} from './model';
import type { SavedShift, ShiftSummary } from './savedShiftModel';

export interface RecordSource {
  /** The years that hold a shift of this source, ascending; `plants` as for `month`. */
  years(plants?: PlantScope): Promise<number[]>;
  /** Without `plants`, this plant's shifts; a source that keeps no plants reads all it has. */
  month(year: number, month: number, plants?: PlantScope): Promise<MonthListing>;
  /** The twelve months of a year, January first. */
  year(year: number, plants?: PlantScope): Promise<MonthOfYear[]>;
  /** Every plant's year with each plant's months; absent where the source keeps no plants. */
  plantsYear?(year: number): Promise<PlantsYear>;
  /** This computer's plant when the shifts live on a shared server; null on a computer of its own. */
  sharedPlant?(): Promise<string | null>;
  /** A stored shift with everything it holds, or null when it is gone (or never stored). */
  record(id: string): Promise<SavedRecord | null>;
  /** Saves a new shift; one with the same identity already kept is refused. */
  save(record: NewRecord<ShiftSummary, SavedShift>): Promise<SavedRecord>;
  /**
   * Adds a purchase correction to the shift and replaces its summary; a shift that is gone is
   * refused, and so is one that moved on from `expectedVersion` (another computer corrected it).
   */
  correctPurchase(
    id: string,
    correction: object,
    summary: ShiftSummary,
    expectedVersion?: number,
  ): Promise<SavedRecord>;
  /** Whether a shift was removed. */
  remove(id: string): Promise<boolean>;
}
