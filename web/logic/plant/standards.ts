import { standardsRefusedAway } from '../host/commands';
import { Keeper } from '../keeper';
import { keptKeys, keptVersions } from '../keptKeys';
import type { KeptValues } from '../keptValues';

// The standard values of the costing pages as one set, in three layers: the
// initial values the program starts with, the set saved with "Standartları
// Kaydet" (none until the first save), and the working values the pages show.
// Inputs are kept as the user typed them, so decimals stay exact and a half
// typed value comes back as it was.

/** Form chosen for each product family of the whole chicken page. */
export interface FormChoice {
  but: string;
  wing: string;
  soup: string;
  breast: string;
}

export interface WholeChickenStandards {
  buyPrice: string;
  weight: string;
  forms: FormChoice;
  /** Grams per bird by product label. */
  quantities: Record<string, string>;
  /** Whether each product counts towards the sales, by label. */
  included: Record<string, boolean>;
  /** Sale price TL/kg by product label. */
  prices: Record<string, string>;
  bonePrice: string;
  laborPerKg: string;
}

export type BacklessModeKey = 'skinOn' | 'skinless';

export interface BacklessStandards {
  buyPrice: string;
  weight: string;
  mode: BacklessModeKey;
  /** Fire rate in percent, one per sale form. */
  fireRates: Record<BacklessModeKey, string>;
  /** Breast sale price TL/kg, one per sale form. */
  salePrices: Record<BacklessModeKey, string>;
  /** Bone price and labour are one value for both forms: the cut changes, the bone and the work do not. */
  bonePrice: string;
  laborPerKg: string;
}

export interface ExtraExpenseStandard {
  id: string;
  name: string;
  amount: string;
}

export interface OperationStandards {
  wholeTarget: string;
  backlessTarget: string;
  electricity: string;
  supplies: string;
  salaryEnabled: boolean;
  salaries: string;
  pieceEnabled: boolean;
  pieceWorkers: string;
  pieceRate: string;
  extras: ExtraExpenseStandard[];
}

export interface CostingStandards {
  whole: WholeChickenStandards;
  backless: BacklessStandards;
  operation: OperationStandards;
}

export const storageKeys = {
  working: keptKeys.standardsWorking,
  saved: keptKeys.standardsSaved,
  warningHidden: keptKeys.standardWarningHidden,
} as const;

const storageVersion = keptVersions[keptKeys.standardsWorking];

interface StoredStandards {
  version: number;
  values: unknown;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function textOr(value: unknown, fallback: string): string {
  return typeof value === 'string' ? value : fallback;
}

function textMap(value: unknown, fallback: Record<string, string>): Record<string, string> {
  const result = { ...fallback };
  if (isRecord(value)) {
    for (const [key, entry] of Object.entries(value)) {
      if (typeof entry === 'string') result[key] = entry;
    }
  }
  return result;
}

function flagOr(value: unknown, fallback: boolean): boolean {
  return typeof value === 'boolean' ? value : fallback;
}

function modeOr(value: unknown, fallback: BacklessModeKey): BacklessModeKey {
  return value === 'skinOn' || value === 'skinless' ? value : fallback;
}

function perMode(
  value: unknown,
  fallback: Record<BacklessModeKey, string>,
): Record<BacklessModeKey, string> {
  const stored = isRecord(value) ? value : {};
  return {
    skinOn: textOr(stored.skinOn, fallback.skinOn),
    skinless: textOr(stored.skinless, fallback.skinless),
  };
}

function extrasOr(value: unknown, fallback: ExtraExpenseStandard[]): ExtraExpenseStandard[] {
  if (!Array.isArray(value)) return fallback.map((extra) => ({ ...extra }));
  return value.filter(isRecord).map((extra, index) => ({
    id: textOr(extra.id, `gider-${index + 1}`),
    name: textOr(extra.name, ''),
    amount: textOr(extra.amount, '0'),
  }));
}

function flagMap(value: unknown, fallback: Record<string, boolean>): Record<string, boolean> {
  const result = { ...fallback };
  if (isRecord(value)) {
    for (const [key, entry] of Object.entries(value)) {
      if (typeof entry === 'boolean') result[key] = entry;
    }
  }
  return result;
}

/**
 * Reads a stored set over `base`: every field that is present and well formed
 * is taken, anything missing or malformed keeps the base value. A set written
 * by an older program therefore still loads, with new fields at their initial
 * values.
 */
export function mergeStandards(stored: unknown, base: CostingStandards): CostingStandards {
  const section = (name: string): Record<string, unknown> => {
    const value = isRecord(stored) ? stored[name] : undefined;
    return isRecord(value) ? value : {};
  };
  const whole = section('whole');
  const backless = section('backless');
  const operation = section('operation');
  const forms = isRecord(whole.forms) ? whole.forms : {};
  return {
    backless: {
      buyPrice: textOr(backless.buyPrice, base.backless.buyPrice),
      weight: textOr(backless.weight, base.backless.weight),
      mode: modeOr(backless.mode, base.backless.mode),
      fireRates: perMode(backless.fireRates, base.backless.fireRates),
      salePrices: perMode(backless.salePrices, base.backless.salePrices),
      bonePrice: textOr(backless.bonePrice, base.backless.bonePrice),
      laborPerKg: textOr(backless.laborPerKg, base.backless.laborPerKg),
    },
    operation: {
      wholeTarget: textOr(operation.wholeTarget, base.operation.wholeTarget),
      backlessTarget: textOr(operation.backlessTarget, base.operation.backlessTarget),
      electricity: textOr(operation.electricity, base.operation.electricity),
      supplies: textOr(operation.supplies, base.operation.supplies),
      salaryEnabled: flagOr(operation.salaryEnabled, base.operation.salaryEnabled),
      salaries: textOr(operation.salaries, base.operation.salaries),
      pieceEnabled: flagOr(operation.pieceEnabled, base.operation.pieceEnabled),
      pieceWorkers: textOr(operation.pieceWorkers, base.operation.pieceWorkers),
      pieceRate: textOr(operation.pieceRate, base.operation.pieceRate),
      extras: extrasOr(operation.extras, base.operation.extras),
    },
    whole: {
      buyPrice: textOr(whole.buyPrice, base.whole.buyPrice),
      weight: textOr(whole.weight, base.whole.weight),
      forms: {
        but: textOr(forms.but, base.whole.forms.but),
        wing: textOr(forms.wing, base.whole.forms.wing),
        soup: textOr(forms.soup, base.whole.forms.soup),
        breast: textOr(forms.breast, base.whole.forms.breast),
      },
      quantities: textMap(whole.quantities, base.whole.quantities),
      included: flagMap(whole.included, base.whole.included),
      prices: textMap(whole.prices, base.whole.prices),
      bonePrice: textOr(whole.bonePrice, base.whole.bonePrice),
      laborPerKg: textOr(whole.laborPerKg, base.whole.laborPerKg),
    },
  };
}

export function cloneStandards(standards: CostingStandards): CostingStandards {
  return structuredClone(standards);
}

// Key order must not matter: a set read back from storage may list its keys differently.
function canonical(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(canonical);
  if (isRecord(value)) {
    return Object.fromEntries(
      Object.keys(value)
        .sort()
        .map((key) => [key, canonical(value[key])]),
    );
  }
  return value;
}

export function sameStandards(a: CostingStandards, b: CostingStandards): boolean {
  return JSON.stringify(canonical(a)) === JSON.stringify(canonical(b));
}

/** One costing page's share of the standards. */
export type StandardsPart = keyof CostingStandards;

const standardsParts: readonly StandardsPart[] = ['whole', 'backless', 'operation'];

/** `part` names the share an edit changed; null when the whole set may have changed. */
type Listener = (
  standards: CostingStandards,
  cause: 'edit' | 'load' | 'reset',
  part: StandardsPart | null,
) => void;

/** What a save does about saved standards another computer changed since this one read them. */
export type SavedConflictChoice = 'overwrite' | 'takeTheirs' | 'keepMine';

/** This computer's set as it would be saved, and the set the other computer saved meanwhile. */
export interface SavedConflict {
  readonly mine: CostingStandards;
  readonly theirs: CostingStandards;
}

/**
 * The three layers with their persistence. Pages change the working values
 * through `update`; each set is kept as soon as the store takes it, and a set
 * the store refused is retried until it is kept.
 */
export class StandardsState {
  private working: CostingStandards;
  private saved: CostingStandards | null = null;
  private readonly listeners = new Set<Listener>();
  private readonly failureListeners = new Set<(error: unknown) => void>();
  private readonly recoveryListeners = new Set<() => void>();
  private readonly workingKeeper: Keeper;
  private readonly savedKeeper: Keeper;
  private reportedFailing = false;
  // Which shares differ from the reference; null until asked after a change of the whole set.
  private differing: Set<StandardsPart> | null = null;
  private askOnConflict: ((conflict: SavedConflict) => Promise<SavedConflictChoice>) | null = null;

  constructor(
    private readonly initial: CostingStandards,
    private readonly keptValues: KeptValues,
    retryDelayMs = 1000,
  ) {
    this.working = cloneStandards(initial);
    this.workingKeeper = new Keeper(
      () =>
        this.keptValues.put(storageKeys.working, {
          version: storageVersion,
          values: cloneStandards(this.working),
        }),
      { retryDelayMs },
    );
    this.savedKeeper = new Keeper(() => this.writeSaved(), { retryDelayMs });
    for (const keeper of [this.workingKeeper, this.savedKeeper]) {
      keeper.onFailure((error) => {
        this.reportKeeping(error);
      });
      keeper.onRecovery(() => {
        this.reportKeeping(null);
      });
    }
  }

  /** Loads the saved and working sets; what cannot be read is left at the initial values. */
  async load(): Promise<void> {
    const [saved, working] = await Promise.all([
      this.keptValues.get<StoredStandards>(storageKeys.saved).catch(() => null),
      this.keptValues.get<StoredStandards>(storageKeys.working).catch(() => null),
    ]);
    this.saved = isRecord(saved) ? mergeStandards(saved.values, this.initial) : null;
    this.working = isRecord(working)
      ? mergeStandards(working.values, this.initial)
      : cloneStandards(this.saved ?? this.initial);
    // What this page's sets stand on, filled-in defaults included, so that merging a write with
    // another page's counts only the edits made here, even when nothing was kept before.
    this.keptValues.assumeBase?.(storageKeys.working, {
      version: storageVersion,
      values: cloneStandards(this.working),
    });
    this.keptValues.assumeBase?.(storageKeys.saved, {
      version: storageVersion,
      values: cloneStandards(this.reference),
    });
    this.notify('load');
  }

  get values(): CostingStandards {
    return this.working;
  }

  get savedValues(): CostingStandards | null {
    return this.saved;
  }

  /** The set "Varsayılanlara Dön" goes back to: the saved one, or the initial values. */
  get reference(): CostingStandards {
    return this.saved ?? this.initial;
  }

  /** Whether the working values differ from what "Varsayılanlara Dön" would load. */
  get hasUnsavedChanges(): boolean {
    this.differing ??= new Set(standardsParts.filter((part) => this.partDiffers(part)));
    return this.differing.size > 0;
  }

  private partDiffers(part: StandardsPart): boolean {
    return (
      JSON.stringify(canonical(this.working[part])) !==
      JSON.stringify(canonical(this.reference[part]))
    );
  }

  /**
   * Asks how a save goes on when the saved standards were changed elsewhere since this page read
   * them. Without it, or on a store no one else writes, a save merges with theirs like any value.
   */
  onSavedConflict(ask: (conflict: SavedConflict) => Promise<SavedConflictChoice>): void {
    this.askOnConflict = ask;
  }

  /** Called when keeping the standards in the store starts failing; nothing else reports it. */
  onWriteFailure(listener: (error: unknown) => void): void {
    this.failureListeners.add(listener);
  }

  /** Called when every refused set has been kept after all. */
  onWriteRecovered(listener: () => void): void {
    this.recoveryListeners.add(listener);
  }

  subscribe(listener: Listener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Applies a change to one share of the working values and has them kept. */
  update<Part extends StandardsPart>(
    part: Part,
    change: (working: CostingStandards[Part]) => void,
  ): void {
    change(this.working[part]);
    if (this.differing !== null) {
      if (this.partDiffers(part)) this.differing.add(part);
      else this.differing.delete(part);
    }
    this.workingKeeper.changed();
    this.notify('edit', part);
  }

  /** Opens a saved calculation: its values, read as stored ones, become the working values. */
  openWorking(stored: unknown): void {
    this.working = mergeStandards(stored, this.initial);
    this.workingKeeper.changed();
    this.notify('load');
  }

  /** "Standartları Kaydet": the working values become the saved standards. */
  async save(): Promise<void> {
    const before = this.saved;
    this.saved = cloneStandards(this.working);
    this.differing = null;
    try {
      await this.savedKeeper.flush();
    } catch (error) {
      // A shared server out of reach takes nothing to send later: the saved set stays as it has it.
      if (error instanceof Error && error.message.startsWith(standardsRefusedAway)) {
        this.saved = before;
        this.savedKeeper.abandon();
        this.notify('load');
      }
      throw error;
    }
    await this.flush();
    this.notify('load');
  }

  /** "Varsayılanlara Dön": the saved standards, or the initial values, become the working values. */
  async reset(): Promise<void> {
    this.working = cloneStandards(this.reference);
    this.notify('reset');
    await this.flush();
  }

  /** Factory reset: the working values return to the initial values; the saved set stays. */
  async resetToInitial(): Promise<void> {
    this.working = cloneStandards(this.initial);
    this.notify('reset');
    await this.flush();
  }

  private async writeSaved(): Promise<void> {
    const ask = this.askOnConflict;
    const store = this.keptValues;
    for (;;) {
      const stored = {
        version: storageVersion,
        values: this.saved === null ? null : cloneStandards(this.saved),
      };
      if (ask === null || store.putUnlessChanged === undefined) {
        await store.put(storageKeys.saved, stored);
        return;
      }
      const outcome = await store.putUnlessChanged(storageKeys.saved, stored);
      if (outcome.written) return;
      const theirs = isRecord(outcome.theirs)
        ? mergeStandards(outcome.theirs.values, this.initial)
        : null;
      const choice = await ask({ mine: this.reference, theirs: theirs ?? this.initial });
      // The answer counted as reading theirs, so the next round writes over them unless changed again.
      if (choice === 'overwrite') continue;
      // Nothing of this page's is written: what the server holds is the saved set from now on.
      this.saved = theirs;
      if (choice === 'takeTheirs') {
        this.working = cloneStandards(this.reference);
        this.workingKeeper.changed();
      }
      this.notify('load');
      return;
    }
  }

  /** Resolves once the working values as they are now are kept. */
  flush(): Promise<void> {
    return this.workingKeeper.flush();
  }

  // Two sets, one message: failing while either is refused, recovered once both are kept.
  private reportKeeping(error: unknown): void {
    const failing = this.workingKeeper.failing || this.savedKeeper.failing;
    if (failing === this.reportedFailing) return;
    this.reportedFailing = failing;
    if (failing) for (const listener of this.failureListeners) listener(error);
    else for (const listener of this.recoveryListeners) listener();
  }

  private notify(cause: 'edit' | 'load' | 'reset', part: StandardsPart | null = null): void {
    if (part === null) this.differing = null;
    for (const listener of this.listeners) listener(this.working, cause, part);
  }
}
