import { messageOf } from '../failure';
import { requireById } from '../dom';
import { exportOutcomeText, exportTable, type ExportFormat } from '../exportChannel';
import { closeDialog, onDismiss, openDialog } from '../frame/dialogs';
import { shortNumericDate } from './calendarGrid';
import { shiftsExportTable } from './exportTables';
import type { RecordBook } from '../records/recordBook';
import { parseTypedDate } from './typedDate';

const overlayId = 'recordsExportOverlay';
// A range longer than this is refused: more than ten years of shifts is no sheet to read.
const maxDays = 3660;

function daysBetween(from: string, to: string): number {
  return (Date.parse(`${to}T00:00:00Z`) - Date.parse(`${from}T00:00:00Z`)) / 86_400_000;
}

/** "Kayıtları Dışa Aktar": the shifts of a chosen date range as a workbook or CSV. */
export class RecordsExportDialog {
  private readonly from = requireById('recordsExportFrom', HTMLInputElement);
  private readonly to = requireById('recordsExportTo', HTMLInputElement);
  private readonly status = requireById('recordsExportStatus');
  private readonly buttons = [
    requireById('recordsExportXlsxBtn', HTMLButtonElement),
    requireById('recordsExportCsvBtn', HTMLButtonElement),
  ];

  constructor(
    private readonly records: RecordBook,
    /** The shown record's date, whose month the range starts as. */
    private readonly shownDate: () => string,
  ) {}

  wire(): void {
    requireById('recordsExportBtn').addEventListener('click', (event) => {
      this.prefill();
      openDialog(overlayId, this.from, event.currentTarget as HTMLElement);
    });
    const close = (): void => {
      closeDialog(overlayId);
    };
    requireById('recordsExportCloseBtn').addEventListener('click', close);
    requireById('recordsExportCancelBtn').addEventListener('click', close);
    onDismiss(overlayId, close);
    this.buttons[0]?.addEventListener('click', () => {
      void this.run('xlsx');
    });
    this.buttons[1]?.addEventListener('click', () => {
      void this.run('csv');
    });
  }

  private prefill(): void {
    const date = this.shownDate();
    const month = /^\d{4}-\d{2}/.test(date) ? date.slice(0, 7) : '';
    if (month === '') return;
    const [year, monthNumber] = month.split('-').map(Number);
    const lastDay = new Date(Date.UTC(year ?? 0, monthNumber ?? 1, 0)).getUTCDate();
    this.from.value = shortNumericDate(`${month}-01`);
    this.to.value = shortNumericDate(`${month}-${String(lastDay).padStart(2, '0')}`);
    this.status.textContent = '';
  }

  private async run(format: ExportFormat): Promise<void> {
    const from = parseTypedDate(this.from.value);
    const to = parseTypedDate(this.to.value);
    if (from === null || to === null) {
      this.status.textContent = 'Tarihleri gg.aa.yyyy biçiminde yazın. Örnek: 01.10.2025.';
      (from === null ? this.from : this.to).focus();
      return;
    }
    if (from > to) {
      this.status.textContent = 'Başlangıç tarihi bitiş tarihinden sonra olamaz.';
      this.from.focus();
      return;
    }
    if (daysBetween(from, to) > maxDays) {
      this.status.textContent = 'En çok on yıllık bir aralık seçin.';
      return;
    }
    for (const button of this.buttons) button.disabled = true;
    this.status.textContent = 'Dosya hazırlanıyor…';
    try {
      const [entries, plant] = await Promise.all([
        this.records.between(from, to),
        this.records.sharedPlant(),
      ]);
      if (entries.length === 0) {
        this.status.textContent = 'Bu tarihler arasında kayıtlı vardiya yok.';
        return;
      }
      const range = `${shortNumericDate(from)}-${shortNumericDate(to)}`;
      const outcome = await exportTable(
        {
          ...shiftsExportTable('Kayıtlar', entries, plant !== null),
          title: `Kayıtlar ${range}`,
        },
        format,
        `Verimora kayıtlar ${range}`,
      );
      this.status.textContent = exportOutcomeText(outcome);
    } catch (failure) {
      this.status.textContent = `Dışa aktarılamadı: ${messageOf(failure)}`;
    } finally {
      for (const button of this.buttons) button.disabled = false;
    }
  }
}
