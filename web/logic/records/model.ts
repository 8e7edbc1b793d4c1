/**
 * A shift as the records page and the reports read it, whichever source holds it, and the
 * months and years they are listed in. A source answers in these shapes with everything its
 * shifts show already decided (verdict words, yield gap values, the texts for a missing
 * customer), so a view draws a sample month and a saved month by one path.
 *
 * Where a new field of a saved shift goes: into the saved shift itself (savedShiftModel.ts and
 * the rules that build it in savedShift.ts); into `ListedShift` below and hostSource.ts only when
 * a list or a report shows it; into the host's month totals only when a report adds it up.
 */
import type Big from 'big.js';
import type { StoredRecord, UnreadableRecord } from '../host/commands';
import type { SavedShift, ShiftFinance, ShiftSummary } from './savedShiftModel';
import type { ShiftStanding } from './shiftVerdict';

export type { NewRecord, Shift, UnreadableRecord } from '../host/commands';

/** A saved shift with everything it holds, as this version reads it. */
export type SavedRecord = StoredRecord<ShiftSummary, SavedShift>;

/**
 * Whose shifts a reading covers: this computer's plant's, or every plant's on the shared server.
 * On a computer of its own the two read the same.
 */
export type PlantScope = 'this' | 'all';

/** A shift of a day: its date, and the identity of the chosen shift when the day has several. */
export interface RecordChoice {
  readonly date: string;
  readonly id: string;
}

/**
 * One shift of a listing: its kilograms (exact decimal texts), score (null for a shift whose
 * product record was incomplete), customer and crew (as typed, empty when none was) as a saved
 * shift's summary holds them.
 */
export interface ListedShift extends Pick<
  ShiftSummary,
  'inputKg' | 'wholeKg' | 'backlessKg' | 'score' | 'customer' | 'crew'
> {
  /** The saved record's UUID; "sample:yyyy-mm-dd" for a sample shift. */
  readonly id: string;
  readonly date: string;
  readonly shift: string;
  /** A shift of the sample year, never stored. */
  readonly sample: boolean;
  /** What the month's table shows for the customer and the crew. */
  readonly customerShown: string;
  readonly crewShown: string;
  /** The shift's money as exact decimal texts; null where the source keeps none (the sample). */
  readonly finance: ShiftFinance | null;
  /** The monthly table's "Durum" and where the month's summary counts the shift. */
  readonly verdict: { readonly text: string; readonly standing: ShiftStanding };
  /** "Verim farkının değeri", TL; null when no compared product has a price. */
  readonly gap: Big | null;
  /** The plant the shift belongs to, where the shifts live on a shared server. */
  readonly plant?: string;
  /** Kept on this computer while the shared server was out of reach, not sent to it yet. */
  readonly waiting?: true;
}

/** A month's money in lira, exact. */
export interface MonthMoney {
  readonly revenue: Big;
  readonly purchase: Big;
  /** Revenue less purchase. */
  readonly gross: Big;
  readonly labor: Big;
  /** Operating expenses other than labour. */
  readonly overhead: Big;
  /** The operating expense, labour included. */
  readonly fixed: Big;
  readonly profit: Big;
}

/** What the reports add up of one month. */
export interface MonthSums {
  /** Processed kilograms. */
  readonly volumeKg: number;
  /** Out of 100; null when no shift of the month has a score. */
  readonly score: number | null;
  readonly finance: MonthMoney;
  readonly shifts: number;
  readonly workedDays: number;
  readonly wholeKg: number;
  readonly backlessKg: number;
  /** Whether the month holds any shift. */
  readonly hasData: boolean;
  readonly sample: boolean;
  /** "Verim farkının değeri" of the shifts that have one, TL, and how many they are. */
  readonly yieldGap: Big;
  readonly yieldGapShifts: number;
}

/** One month of a year, as the year report reads it. */
export interface MonthOfYear {
  /** 0-based. */
  readonly month: number;
  readonly sample: boolean;
  readonly sums: MonthSums;
  /** Shifts left out of the sums because they cannot be read. */
  readonly unreadable: readonly UnreadableRecord[];
}

/** The shifts of one month with their sums, in one answer. */
export interface MonthListing extends MonthOfYear {
  readonly year: number;
  /** A month with no day left to work whatever today is (the sample year's). */
  readonly complete: boolean;
  /** In date order, then in saving order. */
  readonly shifts: readonly ListedShift[];
  /**
   * Why the shared server's shifts are missing: it could not be reached, and only the shifts waiting
   * on this computer are listed.
   */
  readonly shortfall?: string;
}

/** One plant's year, as the year report's row of that plant reads it. */
export interface PlantYear {
  readonly plant: string;
  readonly months: readonly MonthOfYear[];
}

/** A year of every plant on the shared server: the months of all of them, and each plant's. */
export interface PlantsYear {
  readonly months: readonly MonthOfYear[];
  /** In Turkish order of the plants' names; a plant without a shift that year has none. */
  readonly plants: readonly PlantYear[];
}
