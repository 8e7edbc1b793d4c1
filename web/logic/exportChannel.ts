import { downloadFile } from './download';
import { invoke } from './host';
import { firmName } from './settings/firmName';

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
  readonly columns: readonly ExportColumn[];
  readonly rows: readonly (readonly (string | number | null)[])[];
}

export type ExportFormat = 'xlsx' | 'csv';

export type ExportOutcome =
  | { readonly kind: 'saved'; readonly path: string }
  | { readonly kind: 'downloaded'; readonly fileName: string }
  | { readonly kind: 'cancelled' };

let fileDialogs: Promise<boolean> | null = null;

// The desktop program asks where to save; the served page gets the bytes and downloads them.
function hostHasFileDialogs(): Promise<boolean> {
  fileDialogs ??= invoke<{ fileDialogs?: boolean }>('app_info').then(
    (info) => info.fileDialogs === true,
    (error: unknown) => {
      fileDialogs = null;
      throw error;
    },
  );
  return fileDialogs;
}

function download(base64: string, contentType: string, fileName: string): void {
  const bytes = Uint8Array.from(atob(base64), (character) => character.charCodeAt(0));
  downloadFile(new Blob([bytes], { type: contentType }), fileName);
}

/** Has the host write `table` as a workbook or CSV named after `fileName`, for the firm as set. */
export async function exportTable(
  table: ExportTable,
  format: ExportFormat,
  fileName: string,
): Promise<ExportOutcome> {
  const args = { format, fileName, table: { ...table, firm: firmName() } };
  if (await hostHasFileDialogs()) {
    const saved = await invoke<{ cancelled?: boolean; path?: string }>('export_save', args);
    return saved.cancelled === true
      ? { kind: 'cancelled' }
      : { kind: 'saved', path: saved.path ?? '' };
  }
  const file = await invoke<{ fileName: string; contentType: string; base64: string }>(
    'export_file',
    args,
  );
  download(file.base64, file.contentType, file.fileName);
  return { kind: 'downloaded', fileName: file.fileName };
}

/** What the page says once an export has ended. */
export function exportOutcomeText(outcome: ExportOutcome): string {
  if (outcome.kind === 'saved') return `Dosya kaydedildi: ${outcome.path}`;
  if (outcome.kind === 'downloaded') return `Dosya indirildi: ${outcome.fileName}`;
  return 'Dışa aktarma iptal edildi.';
}
