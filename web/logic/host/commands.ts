/**
 * The host's commands, each with what it takes and what it answers: the one list the page calls
 * through and the host's command table is checked against (host_commands_test reads this file).
 * Amounts travel as exact decimal texts, dates as yyyy-mm-dd, times as UTC ISO 8601.
 */

// --- Records ------------------------------------------------------------------------------------

/** The shifts a record may name, as the daily entry offers them and the host accepts them. */
export const shifts = ['Gündüz', 'Akşam', 'Gece', 'Diğer'] as const;
export type Shift = (typeof shifts)[number];

/**
 * What the page hands over to be saved: `summary` is what lists and reports read, `payload` the
 * page's full description of the shift.
 */
export interface NewRecord<S extends object = object, P extends object = object> {
  /** A UUID, the same in every copy of the record. */
  readonly id: string;
  /** yyyy-mm-dd */
  readonly date: string;
  readonly shift: Shift;
  readonly summary: S;
  readonly payload: P;
}

/** A record as a list gives it: without its payload, so a year of shifts loads quickly. */
export interface ListedRecord<S extends object = object> {
  readonly id: string;
  readonly date: string;
  readonly shift: Shift;
  /** UTC, ISO 8601 with milliseconds. */
  readonly createdAt: string;
  readonly summary: S;
  /** The plant the shift belongs to, where the records live on a shared server. */
  readonly plant?: string;
  /**
   * Set when the kept summary cannot be computed with (written by another tool): why, in Turkish.
   * Such a record is listed so that it never hides the others, but no report reads its summary.
   */
  readonly unreadable?: string;
  /** Saved on this computer while the shared server was out of reach, and not sent to it yet. */
  readonly waiting?: boolean;
}

/** A whole record as storage keeps it. */
export interface StoredRecord<
  S extends object = object,
  P extends object = object,
> extends ListedRecord<S> {
  readonly payload: P;
  /** 1 as saved, one more for every purchase correction: what a correction expects to find. */
  readonly version: number;
}

/** A saved shift left out of the sums, and why, in Turkish. */
export interface UnreadableRecord {
  readonly id: string;
  readonly date: string;
  readonly shift: string;
  readonly reason: string;
}

/** One month's sums, every amount an exact decimal text. */
export interface MonthTotals {
  readonly shifts: number;
  readonly workedDays: number;
  readonly inputKg: string;
  readonly wholeKg: string;
  readonly backlessKg: string;
  readonly purchase: string;
  readonly revenue: string;
  readonly labor: string;
  readonly expense: string;
  readonly profit: string;
  /** Each score that occurs → the processed kilograms of its shifts. */
  readonly kilogramsByScore: Readonly<Record<string, string>>;
  /** The sum of the shifts' "Verim farkının değeri" that have one, TL. */
  readonly yieldGap: string;
  /** How many shifts that sum holds: shifts without a value (or saved before it was kept) add nothing. */
  readonly yieldGapShifts: number;
  /** The month's shifts whose summary cannot be computed with; none of the sums holds them. */
  readonly unreadable: readonly UnreadableRecord[];
}

/**
 * A month's records with their sums, in one answer. A record whose summary holds no exact yield
 * gap value (saved before it did) comes with its payload, so the page values it without asking
 * again.
 */
export interface MonthRecords {
  readonly records: readonly (ListedRecord & { readonly payload?: object })[];
  readonly totals: MonthTotals;
  /**
   * Set while the shared server cannot be reached: why. The month then holds only the shifts
   * waiting on this computer.
   */
  readonly shortfall?: string;
}

/** Whose records a reading covers: without it this plant's, with `'all'` every plant's on the server. */
export interface PlantsArg {
  readonly plants?: 'all';
}

/** A year of every plant: the twelve months of all of them, and each plant's, in Turkish order. */
export interface PlantYearTotals {
  readonly months: readonly MonthTotals[];
  readonly plants: readonly { readonly plant: string; readonly months: readonly MonthTotals[] }[];
}

/**
 * How the host refuses a change of the saved standards while the shared server cannot be reached:
 * nothing is kept to send later (host/src/core/storage/kept_keys.hpp).
 */
export const standardsRefusedAway = 'Sunucuya ulaşılamıyor; standartlar kaydedilmedi';

/** Whether the records live on a shared server, whether it can be reached, and how often it changed. */
export interface StorageChanges {
  readonly shared: boolean;
  readonly online: boolean;
  /** Rises with every change another computer (or this one) made; compare, never read as a count. */
  readonly changes: number;
  /** This computer's plant on the shared server. */
  readonly plant?: string;
  /** Why the server cannot be reached, while it cannot; it follows "Sunucuya ulaşılamıyor: ". */
  readonly problem?: string;
  /** Shifts saved on this computer while the server was out of reach, not sent yet. */
  readonly waiting?: number;
}

/** Where the settings keep this computer's records: its own file, or a shared server (no password). */
export interface DataLocation {
  readonly mode: 'local' | 'shared';
  readonly host: string;
  readonly port: number;
  readonly database: string;
  readonly user: string;
  /** "Şifreli bağlantı": required, or verified against `caFile`, or none. */
  readonly tls: 'required' | 'verifyFull' | 'disabled';
  readonly caFile: string;
  /** Client-certificate login: the paths of the certificate and its key, both or neither. */
  readonly clientCertFile: string;
  readonly clientKeyFile: string;
  /** "Tesis adı" */
  readonly plant: string;
}

// --- Saved calculations -------------------------------------------------------------------------

/** A saved calculation: a named set of the costing pages' working values. */
export interface Scenario {
  /** A UUID, the same in every copy. */
  readonly id: string;
  readonly name: string;
  /** UTC, ISO 8601. */
  readonly updatedAt: string;
  readonly payload: object;
}

// --- Backups ------------------------------------------------------------------------------------

export type RestoreMode = 'merge' | 'replace';

/** Whose records a backup of the shared server holds: this plant's, or every plant's. */
export type BackupScope = 'plant' | 'all';

/** Where a backup's records came from, or where a restore writes to, on a shared server. */
export interface ServerPlace {
  /** "host:port" */
  readonly server: string;
  readonly database: string;
  readonly allPlants: boolean;
  /** The plant; null with allPlants. */
  readonly plant: string | null;
}

/** What the restore preview shows of a checked backup. */
export interface BackupPreview {
  readonly fileName: string;
  readonly fileBytes: number;
  readonly formatVersion: number;
  readonly programVersion: string;
  readonly createdAt: string;
  readonly recordCount: number;
  readonly scenarioCount: number;
  readonly dateRange: { readonly from: string; readonly to: string } | null;
  /** A backup of a shared server names it; a computer's own file names nothing. */
  readonly source?: ServerPlace & { readonly kind: 'server' };
}

/**
 * A checked backup, ready to be restored under its token. The host adds what a merge would do
 * with the backup's product values here: keep the factory values (nothing saved on this
 * computer) or this computer's own; absent where no host tells.
 */
export type ShownBackup = BackupPreview & {
  readonly token: string;
  readonly mergeKeepsFactoryValues?: boolean;
  readonly mergeKeepsOwnValues?: boolean;
  /** On a shared server, where the restore writes. */
  readonly target?: ServerPlace;
};

export interface RestoreOutcome {
  readonly mode: RestoreMode;
  readonly recordsAdded: number;
  readonly recordsSkipped: number;
  readonly scenariosAdded: number;
  readonly scenariosSkipped: number;
  readonly scenariosRenamed: number;
  /** The database copy made first; empty where there is no database. */
  readonly safetyCopy: string;
}

/** How far the restore under way has come, as the host counts it. */
export interface RestoreProgress {
  readonly running: boolean;
  readonly recordsDone: number;
  readonly recordCount: number;
}

/** Which folder the program opens: of the last backup written, or of the last restore's safety copy. */
export type FolderToOpen = 'backup' | 'safetyCopy';

// --- Kept values and the database ---------------------------------------------------------------

/** Any value JSON carries: what the host keeps under a key. */
export type JsonValue =
  | string
  | number
  | boolean
  | null
  | readonly JsonValue[]
  | { readonly [member: string]: JsonValue };

/** A kept value with the version of its last write; version 0 and a null value when nothing is kept. */
export interface VersionedRead {
  readonly value: JsonValue;
  readonly version: number;
}

/**
 * A write that expected a version: written, with the new version, or refused with `conflict`
 * and what is stored now.
 */
export interface VersionedWrite {
  readonly conflict?: boolean;
  readonly value?: JsonValue;
  readonly version: number;
}

/** What the host found when it opened its database and, once asked, checked all of it. */
export interface DatabaseStatus {
  path: string;
  recovered: boolean;
  setAsidePath: string;
  reason: string;
  /** The product values moved into the fresh database; only the records stayed in the old one. */
  keptValues: boolean;
  /** The database opened as it was; only a log file beside it that was not its own went aside. */
  keptDatabase: boolean;
  /**
   * The disk has no room: the data is shown as it is, but changes are not kept until there is room
   * again. Cleared by the host once a change is kept.
   */
  diskFull: boolean;
}

// --- Exports ------------------------------------------------------------------------------------

/** How a column's cells are written to the spreadsheet. */
export type ExportColumnKind = 'text' | 'integer' | 'decimal' | 'kg' | 'money' | 'percent' | 'date';

export interface ExportColumn {
  readonly title: string;
  readonly kind: ExportColumnKind;
  /** Characters, as spreadsheet programs measure widths. */
  readonly width?: number;
  /**
   * Decimals the cells are rounded to and shown with, as the page shows them; without it the
   * kind's own: money 2, kg 3, percent 1, decimal 2, integer 0.
   */
  readonly decimals?: number;
}

/**
 * A table for the host to write. Cells are null (empty), texts, or numbers; amounts go as exact
 * decimal texts ("1234.5"), dates as yyyy-mm-dd, percentages as percent figures (12.5). The host
 * rounds each amount from its exact text to the column's decimals, half away from zero.
 */
export interface ExportTable {
  readonly sheet: string;
  /** What the table is, as a workbook's title and printed header show it: "Kasım 2026 Vardiyaları". */
  readonly title?: string;
  /** Whose it is: the firm's name, for the same places. */
  readonly firm?: string;
  readonly columns: readonly ExportColumn[];
  readonly rows: readonly (readonly (string | number | null)[])[];
}

export type ExportFormat = 'xlsx' | 'csv';

export interface ExportRequest {
  readonly format: ExportFormat;
  /** The suggested name, without a folder; the host adds the type's extension. */
  readonly fileName: string;
  readonly table: ExportTable;
}

// --- The list ------------------------------------------------------------------------------------

type None = Record<string, never>;

interface Command<Args extends object, Reply> {
  readonly args: Args;
  readonly reply: Reply;
}

/** Every command: the arguments it takes and what it answers with. */
export interface HostCommands {
  app_info: Command<
    None,
    { name: string; version: string; identifier: string; fileDialogs: boolean }
  >;
  page_ready: Command<None, null>;
  open_product_page: Command<None, null>;

  store_get: Command<{ key: string }, JsonValue>;
  store_read: Command<{ key: string }, VersionedRead>;
  /** Without `expectedVersion` the value replaces whatever is kept and the answer is null. */
  store_put: Command<
    { key: string; value?: unknown; expectedVersion?: number },
    VersionedWrite | null
  >;
  store_delete: Command<{ key: string; expectedVersion?: number }, VersionedWrite | null>;
  store_status: Command<None, DatabaseStatus>;
  store_check: Command<None, DatabaseStatus>;

  records_save: Command<NewRecord, StoredRecord>;
  record_get: Command<{ id: string }, StoredRecord | null>;
  records_list: Command<{ from: string; to: string } & PlantsArg, ListedRecord[]>;
  /** With `month` (1–12) that month's sums; without, the twelve months of the year. */
  records_month_totals: Command<
    { year: number; month?: number } & PlantsArg,
    MonthTotals | MonthTotals[]
  >;
  /** `month` 1–12. */
  records_month: Command<{ year: number; month: number } & PlantsArg, MonthRecords>;
  records_years: Command<PlantsArg, number[]>;
  /** The plants the shared server holds records for, in Turkish order; none on one computer. */
  records_plants: Command<None, string[]>;
  /** Every plant's year in one reading. */
  records_year_plants: Command<{ year: number }, PlantYearTotals>;
  storage_changes: Command<None, StorageChanges>;
  /** Sends the shifts waiting on this computer, oldest first, as far as the server takes them. */
  records_send_waiting: Command<None, { sent: number; waiting: number }>;
  storage_test: Command<
    { location: DataLocation; password: string },
    { version: string; roundTripMs: number }
  >;
  /** Without `confirm` the counts of what moving would add; with it, the merge done. */
  storage_move: Command<
    { confirm: boolean },
    | { records: number; recordsNew: number; scenarios: number; scenariosNew: number }
    | {
        recordsAdded: number;
        recordsSkipped: number;
        scenariosAdded: number;
        scenariosSkipped: number;
      }
  >;
  storage_password_keep: Command<
    { location: DataLocation; password: string },
    { keyring: boolean; inUse: boolean }
  >;
  /** With `expectedVersion`, refused ("Bu kayıt başka bir bilgisayarda değiştirildi") when the record moved on. */
  record_correct_purchase: Command<
    { id: string; correction: object; summary: object; expectedVersion?: number },
    StoredRecord
  >;
  record_delete: Command<{ id: string }, boolean>;

  scenarios_list: Command<None, Scenario[]>;
  scenario_save: Command<{ id: string; name: string; payload: object }, Scenario>;
  scenario_delete: Command<{ id: string }, boolean>;

  backup_document: Command<{ scope?: BackupScope }, object>;
  backup_restore: Command<{ token: string; mode: RestoreMode }, RestoreOutcome>;
  backup_progress: Command<None, RestoreProgress>;
  backup_discard: Command<None, null>;
  backup_open_folder: Command<{ of: FolderToOpen }, null>;

  export_file: Command<ExportRequest, { fileName: string; contentType: string; base64: string }>;

  // Only the desktop program, which has the system's file dialogs, answers these.
  export_save: Command<ExportRequest, { cancelled?: boolean; path?: string }>;
  backup_export: Command<
    { scope?: BackupScope },
    { cancelled?: boolean; path?: string; folder?: string }
  >;
  backup_choose: Command<None, ShownBackup | { cancelled: true }>;
}

export type CommandName = keyof HostCommands;
export type ArgsOf<N extends CommandName> = HostCommands[N]['args'];
export type ReplyOf<N extends CommandName> = HostCommands[N]['reply'];

/** Where each command is answered: by both programs, or only by the desktop program. */
export const commandHosts = {
  app_info: 'every',
  page_ready: 'every',
  open_product_page: 'every',
  store_get: 'every',
  store_read: 'every',
  store_put: 'every',
  store_delete: 'every',
  store_status: 'every',
  store_check: 'every',
  records_save: 'every',
  record_get: 'every',
  records_list: 'every',
  records_month_totals: 'every',
  records_month: 'every',
  records_years: 'every',
  records_plants: 'every',
  records_year_plants: 'every',
  storage_changes: 'every',
  records_send_waiting: 'every',
  storage_test: 'every',
  storage_password_keep: 'every',
  storage_move: 'every',
  record_correct_purchase: 'every',
  record_delete: 'every',
  scenarios_list: 'every',
  scenario_save: 'every',
  scenario_delete: 'every',
  backup_document: 'every',
  backup_restore: 'every',
  backup_progress: 'every',
  backup_discard: 'every',
  backup_open_folder: 'every',
  export_file: 'every',
  export_save: 'desktop',
  backup_export: 'desktop',
  backup_choose: 'desktop',
} as const satisfies Record<CommandName, 'every' | 'desktop'>;
