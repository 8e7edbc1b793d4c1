/**
 * The shifts saved through the host: its records are the authority (checks, sums, storage), and
 * this source only turns its answers into the listing shapes, deciding per shift the verdict
 * word and the yield gap value the views show.
 */
import Big from 'big.js';
import { command, currentHost, type VerimoraHost } from '../host/bridge';
import type { ListedRecord, MonthTotals, PlantsArg } from '../host/commands';
import { missingValue } from '../formats';
import type { ListedShift, MonthOfYear, PlantScope, SavedRecord } from './model';
import { emptyMonth, savedMonthSums } from './monthSums';
import { readSavedShift } from './savedShift';
import type { SavedShift, ShiftSummary } from './savedShiftModel';
import { shiftVerdict, shiftVerdictText } from './shiftVerdict';
import type { RecordSource } from './source';
import { savedShiftGap, summaryGap } from './yieldGap';

/**
 * A shift's yield gap value: as its summary keeps it, else valued from its payload (shifts saved
 * before the summary held it); none when the payload cannot be valued.
 */
function gapOf(summary: ShiftSummary, payload: object | undefined): Big | null {
  const kept = summaryGap({ summary });
  if (kept !== undefined) return kept;
  if (payload === undefined) return null;
  try {
    return savedShiftGap(readSavedShift(payload as SavedShift)).total;
  } catch {
    // A payload another program wrote may not hold what valuing needs: no value, no failed month.
    return null;
  }
}

// Summaries another tool wrote may hold numbers where this version writes decimal texts.
const text = (value: string | number): string => String(value);

function listedShift(record: ListedRecord & { readonly payload?: object }): ListedShift {
  const summary = record.summary as ShiftSummary;
  const score = typeof summary.score === 'number' ? summary.score : null;
  // Summaries written before customer and crew were kept have neither.
  const customer = (summary.customer as string | undefined) ?? '';
  const crew = (summary.crew as string | undefined) ?? '';
  return {
    id: record.id,
    date: record.date,
    shift: record.shift,
    sample: false,
    inputKg: text(summary.inputKg),
    wholeKg: text(summary.wholeKg),
    backlessKg: text(summary.backlessKg),
    score,
    customer,
    crew,
    customerShown: customer === '' ? missingValue : customer,
    crewShown: crew === '' ? missingValue : crew,
    finance: {
      purchase: text(summary.purchase),
      revenue: text(summary.revenue),
      labor: text(summary.labor),
      expense: text(summary.expense),
      profit: text(summary.profit),
    },
    verdict: { text: shiftVerdictText(score), standing: shiftVerdict(score).standing },
    gap: gapOf(summary, record.payload),
    ...(record.plant === undefined ? {} : { plant: record.plant }),
    ...(record.waiting === true ? { waiting: true as const } : {}),
  };
}

/** The argument that asks the host for every plant's shifts; nothing for this plant's. */
const plantsArg = (plants: PlantScope | undefined): PlantsArg =>
  plants === 'all' ? { plants: 'all' } : {};

function yearOf(months: readonly MonthTotals[]): MonthOfYear[] {
  return months.map((totals, month): MonthOfYear => ({
    month,
    sample: false,
    sums: savedMonthSums(totals),
    unreadable: totals.unreadable,
  }));
}

function readRecord(record: SavedRecord): SavedRecord {
  return { ...record, payload: readSavedShift(record.payload) };
}

/** Storage knows four-digit years only; a calendar moved further has nothing there. */
const storable = (year: number): boolean => Number.isInteger(year) && year >= 1 && year <= 9999;

export function hostSource(host: VerimoraHost): RecordSource {
  return {
    years: (plants) => command(host, 'records_years', plantsArg(plants)),
    async month(year, month, plants) {
      if (!storable(year)) return emptyMonth(year, month);
      const answer = await command(host, 'records_month', {
        year,
        month: month + 1,
        ...plantsArg(plants),
      });
      return {
        year,
        month,
        sample: false,
        complete: false,
        // A shift the reports cannot read is named in `unreadable` instead.
        shifts: answer.records.filter((record) => record.unreadable === undefined).map(listedShift),
        sums: savedMonthSums(answer.totals),
        unreadable: answer.totals.unreadable,
        ...(answer.shortfall === undefined ? {} : { shortfall: answer.shortfall }),
      };
    },
    async year(year, plants) {
      if (!storable(year)) return Array.from({ length: 12 }, (_, month) => emptyMonth(year, month));
      const months = await command(host, 'records_month_totals', { year, ...plantsArg(plants) });
      if (!Array.isArray(months)) throw new Error('Yılın ay toplamları okunamadı.');
      return yearOf(months);
    },
    async plantsYear(year) {
      if (!storable(year)) {
        return {
          months: Array.from({ length: 12 }, (_, month) => emptyMonth(year, month)),
          plants: [],
        };
      }
      const answer = await command(host, 'records_year_plants', { year });
      return {
        months: yearOf(answer.months),
        plants: answer.plants.map(({ plant, months }) => ({ plant, months: yearOf(months) })),
      };
    },
    async sharedPlant() {
      const changes = await command(host, 'storage_changes');
      return changes.shared && changes.plant !== undefined && changes.plant !== ''
        ? changes.plant
        : null;
    },
    async record(id) {
      const record = (await command(host, 'record_get', { id })) as SavedRecord | null;
      return record === null ? null : readRecord(record);
    },
    async save(record) {
      // The host keeps what it was given, so the saved record has the shapes handed over.
      return readRecord((await command(host, 'records_save', record)) as SavedRecord);
    },
    async correctPurchase(id, correction, summary, expectedVersion) {
      const corrected = await command(host, 'record_correct_purchase', {
        id,
        correction,
        summary,
        ...(expectedVersion === undefined ? {} : { expectedVersion }),
      });
      return readRecord(corrected as SavedRecord);
    },
    remove: (id) => command(host, 'record_delete', { id }),
  };
}

const noHost = (): Promise<never> =>
  Promise.reject(
    new Error('Kayıtlar yalnızca Verimora PRO içinde veya verimora-serve ile saklanır'),
  );

/** Without a host nothing is saved: the sample year shows, and a save is refused with why. */
const noSavedShifts: RecordSource = {
  years: () => Promise.resolve([]),
  month: (year, month) => Promise.resolve(emptyMonth(year, month)),
  year: (year) =>
    Promise.resolve(Array.from({ length: 12 }, (_, month) => emptyMonth(year, month))),
  record: () => Promise.resolve(null),
  save: noHost,
  correctPurchase: noHost,
  remove: noHost,
};

/** The saved shifts of this page: the host's, or none when the page runs without one. */
export function savedShiftSource(): RecordSource {
  const host = currentHost();
  return host === null ? noSavedShifts : hostSource(host);
}
