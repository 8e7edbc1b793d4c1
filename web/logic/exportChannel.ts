import { downloadFile } from './download';
import { invoke } from './host/bridge';
import type { ExportFormat, ExportTable } from './host/commands';
import { firmName } from './settings/firmName';

export type { ExportColumn, ExportColumnKind, ExportFormat, ExportTable } from './host/commands';

export type ExportOutcome =
  | { readonly kind: 'saved'; readonly path: string }
  | { readonly kind: 'downloaded'; readonly fileName: string }
  | { readonly kind: 'cancelled' };

let fileDialogs: Promise<boolean> | null = null;

// The desktop program asks where to save; the served page gets the bytes and downloads them.
function hostHasFileDialogs(): Promise<boolean> {
  fileDialogs ??= invoke('app_info').then(
    (info) => info.fileDialogs,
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
    const saved = await invoke('export_save', args);
    return saved.cancelled === true
      ? { kind: 'cancelled' }
      : { kind: 'saved', path: saved.path ?? '' };
  }
  const file = await invoke('export_file', args);
  download(file.base64, file.contentType, file.fileName);
  return { kind: 'downloaded', fileName: file.fileName };
}

/** What the page says once an export has ended. */
export function exportOutcomeText(outcome: ExportOutcome): string {
  if (outcome.kind === 'saved') return `Dosya kaydedildi: ${outcome.path}`;
  if (outcome.kind === 'downloaded') return `Dosya indirildi: ${outcome.fileName}`;
  return 'Dışa aktarma iptal edildi.';
}
