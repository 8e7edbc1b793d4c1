/**
 * What a saved shift holds: the form as typed, the standards of that moment, the result computed
 * by them, later purchase corrections, and the summary lists and reports read. Types only; the
 * rules that build and read them are in savedShift.ts.
 */
import type { CostingStandards } from '../plant/standards';
import type { Tone } from './tone';

/** What the daily entry form holds when "Günlük Kaydı Kaydet" is pressed. */
export interface DayEntry {
  readonly date: string;
  readonly shift: string;
  readonly customer: string;
  readonly crew: string;
  readonly note: string;
  readonly wholeText: string;
  readonly backlessText: string;
  /** Product label → the text typed for it. */
  readonly amounts: Readonly<Record<string, string>>;
}

/** The day's money, exact decimal texts in TL. */
export interface ShiftFinance {
  readonly purchase: string;
  readonly revenue: string;
  readonly labor: string;
  /** The month's operating expense shared to the day, labour included. */
  readonly expense: string;
  readonly profit: string;
}

/** Words the record shows, and how good what they say is. */
export interface TonedText {
  readonly text: string;
  readonly tone: Tone;
}

/** One product of the day's comparison, as the record keeps it. */
export interface SavedRow {
  readonly groupLabel: string;
  readonly label: string;
  readonly expected: number | null;
  readonly entered: number | null;
  readonly invalid: boolean;
  readonly difference: number | null;
  readonly chip: TonedText;
  /** Workmanship, for compared products only; the deviation is (entered − expected) ÷ expected × 100. */
  readonly verdict: (TonedText & { readonly deviationPercent: number }) | null;
}

/** The result computed for the day by the standards it was saved with. */
export interface ShiftResult extends ShiftFinance {
  readonly scenarioKey: string;
  readonly backlessMode: 'skinOn' | 'skinless';
  readonly backlessYieldPercent: number;
  readonly laborOption: { readonly salaryEnabled: boolean; readonly pieceEnabled: boolean };
  readonly wholeKg: string;
  readonly backlessKg: string;
  readonly inputKg: string;
  readonly expectedTotal: number;
  readonly enteredOutput: number;
  readonly rows: readonly SavedRow[];
  readonly balance: (TonedText & { readonly kg: number; readonly percent: number | null }) | null;
  readonly score: number | null;
  readonly overall: TonedText;
  readonly assessment: readonly TonedText[];
  readonly prices: {
    readonly wholePurchasePerKg: string;
    readonly wholeSalesPerKg: string;
    readonly backlessPurchasePerKg: string;
    readonly backlessSalesPerKg: string;
  };
  readonly month: {
    readonly expenses: string;
    readonly labor: string;
    readonly targetKg: string;
    readonly loadPerKg: string;
    readonly laborPerKg: string;
  };
}

/** A later change of the purchase prices; the first prices stay in `standards` and `result`. */
export interface PurchaseCorrection {
  /** UTC, ISO 8601. */
  readonly at: string;
  readonly wholePurchasePerKg: string;
  readonly backlessPurchasePerKg: string;
  readonly previousPurchase: string;
  readonly purchase: string;
  readonly profit: string;
}

/** The page's description of a saved shift, kept as the record's payload. */
export interface SavedShift {
  readonly method: number;
  readonly programVersion: string;
  readonly customer: string;
  readonly crew: string;
  readonly note: string;
  /** The weights and product amounts exactly as typed. */
  readonly typed: {
    readonly wholeKg: string;
    readonly backlessKg: string;
    readonly amounts: Readonly<Record<string, string>>;
  };
  /** The standards last saved when the shift was saved ('initial' when none had been saved). */
  readonly standards: CostingStandards;
  readonly standardsSource: 'saved' | 'initial';
  readonly result: ShiftResult;
  readonly corrections?: readonly PurchaseCorrection[];
}

/** What lists and reports read of a saved shift, kept beside it so a year loads quickly. */
export interface ShiftSummary extends ShiftFinance {
  readonly method: number;
  readonly inputKg: string;
  readonly wholeKg: string;
  readonly backlessKg: string;
  readonly score: number | null;
  readonly customer: string;
  readonly crew: string;
  readonly corrected: boolean;
  /**
   * "Verim farkının değeri", TL, exact; null when no compared product has a price. Missing on
   * shifts saved before it was kept: readers value those from their payload.
   */
  readonly yieldGap?: string | null;
  /**
   * Set on summaries whose `yieldGap` is exact. Earlier ones computed it through binary
   * fractions; readers value those again from their payload, and the record stays as it was.
   */
  readonly yieldGapExact?: true;
}
