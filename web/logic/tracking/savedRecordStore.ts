import { command, currentHost, type VerimoraHost } from '../host/bridge';
import {
  shifts,
  type ListedRecord,
  type MonthTotals,
  type NewRecord,
  type StoredRecord,
} from '../host/commands';
import { pageKeptValues, type KeptValues } from '../keptValues';
import { monthTotalsOf, summaryFault } from './monthTotals';

/**
 * Where saved production records are kept. Inside the host: its `records` table, through the
 * record commands. Outside it (a plain browser, a file): one entry of the page's key-value
 * store, with the same rules and the same refusals, so the pages behave alike everywhere.
 */

export { shifts };
export type { ListedRecord, NewRecord, Shift, StoredRecord } from '../host/commands';

export interface SavedRecordStore {
  /** Saves a new record; a record with the same id already kept is refused. */
  save<S extends object, P extends object>(record: NewRecord<S, P>): Promise<StoredRecord<S, P>>;
  get(id: string): Promise<StoredRecord | null>;
  /** Records dated `from` to `to` inclusive, by date, then in the order they were saved. */
  list(from: string, to: string): Promise<ListedRecord[]>;
  /** The years that hold a record, ascending. */
  years(): Promise<number[]>;
  /** The twelve months of a year of shift records added up, January first. */
  monthTotals(year: number): Promise<MonthTotals[]>;
  /** One month (0-based) of a year added up. */
  totalsOfMonth(year: number, month: number): Promise<MonthTotals>;
  /**
   * Adds `correction` to the payload's `corrections` and replaces the summary; nothing else of
   * the record changes. A record that is gone is refused.
   */
  correctPurchase(id: string, correction: object, summary: object): Promise<StoredRecord>;
  /** Whether a record was removed. */
  remove(id: string): Promise<boolean>;
}

function hostRecordStore(host: VerimoraHost): SavedRecordStore {
  return {
    async save(record) {
      // The host keeps what it was given, so the saved record has the shapes handed over.
      return (await command(host, 'records_save', record)) as StoredRecord<
        typeof record.summary,
        typeof record.payload
      >;
    },
    async get(id) {
      return command(host, 'record_get', { id });
    },
    async list(from, to) {
      return command(host, 'records_list', { from, to });
    },
    async years() {
      return command(host, 'records_years');
    },
    async monthTotals(year) {
      const months = await command(host, 'records_month_totals', { year });
      if (!Array.isArray(months)) throw new Error('Yılın ay toplamları okunamadı.');
      return months;
    },
    async totalsOfMonth(year, month) {
      const totals = await command(host, 'records_month_totals', { year, month: month + 1 });
      if (Array.isArray(totals)) throw new Error('Ayın toplamları okunamadı.');
      return totals;
    },
    async correctPurchase(id, correction, summary) {
      return command(host, 'record_correct_purchase', { id, correction, summary });
    },
    async remove(id) {
      return await command(host, 'record_delete', { id });
    },
  };
}

const localKey = 'records.saved';
const uuidPattern = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

/** Whether `text` names a real calendar day as yyyy-mm-dd. */
export function isIsoDate(text: string): boolean {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (match === null) return false;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  const date = new Date(0);
  date.setUTCFullYear(year, month, 0);
  return day <= date.getUTCDate();
}

// The same checks and texts as the host's record commands.
function checkNewRecord(record: NewRecord): void {
  if (!uuidPattern.test(record.id)) throw new Error('Kayıt kimliği ("id") bir UUID olmalı');
  if (!isIsoDate(record.date)) {
    throw new Error('Tarih ("date") yyyy-aa-gg biçiminde gerçek bir gün olmalı');
  }
  if (!(shifts as readonly string[]).includes(record.shift)) {
    throw new Error('Vardiya ("shift") Gündüz, Akşam, Gece veya Diğer olmalı');
  }
}

/** The first and last day of a year storage can hold, with the host's refusal for any other. */
function yearRange(year: number): [from: string, to: string] {
  if (!Number.isInteger(year) || year < 1 || year > 9999) {
    throw new Error('Yıl ("year") 1 ile 9999 arasında bir tam sayı olmalı');
  }
  const padded = String(year).padStart(4, '0');
  return [`${padded}-01-01`, `${padded}-12-31`];
}

/** Records kept as one list among the page's kept values; for pages that run without the host. */
export function localRecordStore(
  keptValues: KeptValues,
  now: () => Date = () => new Date(),
): SavedRecordStore {
  const read = async (): Promise<StoredRecord[]> => {
    const kept = await keptValues.get<unknown>(localKey);
    return Array.isArray(kept) ? (kept as StoredRecord[]) : [];
  };
  // Writes are chained so that two quick saves never overwrite each other's list.
  let writing: Promise<unknown> = Promise.resolve();
  const change = <T>(apply: (records: StoredRecord[]) => T): Promise<T> => {
    const next = writing.then(async () => {
      const records = await read();
      const result = apply(records);
      await keptValues.put(localKey, records);
      return result;
    });
    writing = next.catch(() => undefined);
    return next;
  };
  const copy = <R>(value: R): R => JSON.parse(JSON.stringify(value)) as R;
  const list = async (from: string, to: string): Promise<ListedRecord[]> => {
    if (!isIsoDate(from) || !isIsoDate(to)) {
      throw new Error('Tarih yyyy-aa-gg biçiminde gerçek bir gün olmalı');
    }
    if (to < from) throw new Error('Bitiş tarihi ("to") başlangıçtan ("from") önce olamaz');
    await writing;
    // A stable sort keeps the saving order of records with the same date and time.
    return (await read())
      .filter((record) => record.date >= from && record.date <= to)
      .sort((a, b) =>
        a.date === b.date ? a.createdAt.localeCompare(b.createdAt) : a.date < b.date ? -1 : 1,
      )
      .map(({ id, date, shift, createdAt, summary }) => {
        const fault = summaryFault(summary);
        const listed = { id, date, shift, createdAt, summary };
        return fault === null ? listed : { ...listed, unreadable: fault };
      });
  };

  return {
    async save(record) {
      checkNewRecord(record);
      return change((records) => {
        if (records.some((kept) => kept.id === record.id)) {
          throw new Error('Kayıt saklanamadı: bu kimlikle bir kayıt zaten var');
        }
        const stored = { ...copy(record), createdAt: now().toISOString() };
        records.push(stored);
        return copy(stored);
      });
    },
    async get(id) {
      await writing;
      const found = (await read()).find((record) => record.id === id);
      return found ?? null;
    },
    list,
    async years() {
      await writing;
      const years = new Set((await read()).map((record) => Number(record.date.slice(0, 4))));
      return [...years].sort((a, b) => a - b);
    },
    monthTotals: async (year) => monthTotalsOf(await list(...yearRange(year))),
    async totalsOfMonth(year, month) {
      if (!Number.isInteger(month) || month < 0 || month > 11) {
        throw new Error('Ay ("month") 1 ile 12 arasında bir tam sayı olmalı');
      }
      const prefix = yearRange(year)[0].slice(0, 5) + String(month + 1).padStart(2, '0');
      const lastDay = new Date(Date.UTC(year, month + 1, 0)).getUTCDate();
      const totals = monthTotalsOf(await list(`${prefix}-01`, `${prefix}-${lastDay}`))[month];
      if (totals === undefined)
        throw new Error('Ay ("month") 1 ile 12 arasında bir tam sayı olmalı');
      return totals;
    },
    correctPurchase(id, correction, summary) {
      return change((records) => {
        const index = records.findIndex((record) => record.id === id);
        const kept = records[index];
        if (kept === undefined) throw new Error('Kayıt bulunamadı; silinmiş olabilir');
        const payload = kept.payload as { corrections?: unknown };
        const corrections: unknown = payload.corrections ?? [];
        if (!Array.isArray(corrections)) {
          throw new Error('Kayıttaki düzeltmeler ("corrections") bir liste değil');
        }
        const updated = {
          ...kept,
          summary: copy(summary),
          payload: { ...payload, corrections: [...(corrections as unknown[]), copy(correction)] },
        };
        records[index] = updated;
        return copy(updated);
      });
    },
    remove(id) {
      return change((records) => {
        const index = records.findIndex((record) => record.id === id);
        if (index === -1) return false;
        records.splice(index, 1);
        return true;
      });
    },
  };
}

let activeRecordStore: SavedRecordStore | null = null;

/** The records of this page: the host's when there is a bridge, else beside the page's values. */
export function savedRecordStore(): SavedRecordStore {
  if (activeRecordStore !== null) return activeRecordStore;
  const host = currentHost();
  activeRecordStore = host !== null ? hostRecordStore(host) : localRecordStore(pageKeptValues());
  return activeRecordStore;
}

/** Replaces the page's record store (null: choose again on next use); for tests and tools. */
export function useSavedRecordStore(store: SavedRecordStore | null): void {
  activeRecordStore = store;
}
