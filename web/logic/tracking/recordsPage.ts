/** The records page: one sample record at a time, picked from a month calendar. */
import { byId, setTextById, setValueById } from '../dom';
import { formatLongDate } from '../formats';
import { closeDialog } from '../frame/dialogs';
import { comparisonRows, formatSignedKg, formatWholeKg, overallVerdict } from './recordComparison';
import { shortNumericDate, type CalendarMonth } from './calendarGrid';
import { DayCalendar } from './dayCalendar';
import { recordOfDate, referenceMonth, sampleYear, type ProductionRecord } from './sampleYear';
import { getRecord, setRecord } from './selection';

// "Bugün" on this calendar is the sample year's reference month, whatever the machine's date.
const referenceCalendarMonth: CalendarMonth = { year: sampleYear, month: referenceMonth };

const sampleCustomerAndCrew = 'Örnek Bayi · Örnek Ekip';
const noShiftText = 'Kayıtlı vardiya yok';

function selectedDate(): string {
  const field = byId('dailyResultDate');
  return field instanceof HTMLInputElement ? field.value : '';
}

function fillShiftChoice(shift: string | null): void {
  const select = byId('dailyResultShift');
  if (!(select instanceof HTMLSelectElement)) return;
  const option = document.createElement('option');
  option.value = shift ?? '';
  option.textContent = shift ?? noShiftText;
  option.selected = true;
  select.replaceChildren(option);
}

function outputRow(row: ReturnType<typeof comparisonRows>[number]): HTMLTableRowElement {
  const tr = document.createElement('tr');
  tr.dataset.product = row.product;
  const cells: readonly [string, string][] = [
    [row.group, 'group'],
    [row.product, 'product'],
    [formatWholeKg(row.expectedKg), 'amount'],
    [formatWholeKg(row.actualKg), 'amount'],
    [formatSignedKg(row.differenceKg), 'amount'],
  ];
  for (const [text, kind] of cells) {
    const td = document.createElement('td');
    td.className = kind;
    td.textContent = text;
    tr.append(td);
  }
  const verdictCell = document.createElement('td');
  const chip = document.createElement('span');
  chip.className = `record-verdict ${row.favourable ? 'success' : 'pending'}`;
  chip.textContent = row.verdict;
  verdictCell.append(chip);
  tr.append(verdictCell);
  return tr;
}

function showReport(visible: boolean): void {
  const empty = byId('dailyResultEmpty');
  const report = byId('dailyResultReport');
  if (empty !== null) empty.hidden = visible;
  if (report !== null) report.hidden = !visible;
}

/** Draws the current record of the shared selection into the page. */
export function renderRecord(): void {
  const record: ProductionRecord = getRecord();
  const longDate = formatLongDate(record.date);
  setTextById('dailyResultDateText', longDate);
  setValueById('dailyResultDate', record.date);
  setTextById('dailyResultTitle', `${longDate} · ${record.shift}`);
  setTextById('dailyResultHeading', longDate);
  setTextById('dailyResultMeta', `${record.shift} vardiyası · ${sampleCustomerAndCrew}`);
  setTextById('resultWholeInput', formatWholeKg(record.wholeKg));
  setTextById('resultBacklessInput', formatWholeKg(record.backlessKg));
  setTextById('resultTotalInput', formatWholeKg(record.inputKg));
  byId('resultOutputsBody')?.replaceChildren(...comparisonRows(record.inputKg).map(outputRow));

  const verdict = overallVerdict(record.score);
  setTextById('resultOverall', verdict);
  byId('resultOverall')?.classList.toggle('status-positive', verdict === 'İyi işçilik');
  setTextById('resultScore', `${record.score} / 100`);
  fillShiftChoice(record.shift);
  setTextById('resultShift', record.shift);

  const assessment = document.createElement('li');
  assessment.textContent = 'Örnek kayıt; üretim puanı ve çıkışlar temsili olarak hazırlanmıştır.';
  byId('resultAssessment')?.replaceChildren(assessment);
  const noteLabel = document.createElement('strong');
  noteLabel.textContent = 'Günlük not:';
  byId('resultNotes')?.replaceChildren(noteLabel, ' Temsili üretim günü.');

  showReport(true);
}

/** Shows the record of a yyyy-mm-dd date, or the empty state when that date has none. */
export function showRecordForDate(date: string): void {
  const record = recordOfDate(date);
  if (record === null) {
    showReport(false);
    setTextById('dailyResultTitle', 'Bu gün için örnek kayıt bulunmuyor.');
    setTextById('dailyResultDateText', shortNumericDate(date));
    fillShiftChoice(null);
    return;
  }
  setRecord(record);
  renderRecord();
}

/** Wires the date field, the calendar and the record dialogs' closing; once, at start-up. */
export function wireRecordsPage(): void {
  const trigger = byId('dailyResultDateButton');
  if (trigger === null || byId('recordCalendar') === null) return;
  new DayCalendar({
    id: 'recordCalendar',
    trigger,
    field: trigger.closest<HTMLElement>('.record-date-field') ?? trigger,
    initialMonth: referenceCalendarMonth,
    todayMonth: () => referenceCalendarMonth,
    selectedDate,
    isRecorded: (date) => recordOfDate(date) !== null,
    onPick: (date) => {
      setValueById('dailyResultDate', date);
      showRecordForDate(date);
    },
  });
  wireRecordDialogs();
}

// The record actions start disabled; their dialogs still close the usual ways once opened.
function wireRecordDialogs(): void {
  const closers: readonly [string, readonly string[]][] = [
    ['purchaseCorrectionOverlay', ['purchaseCorrectionCloseBtn', 'purchaseCorrectionCancelBtn']],
    ['dailyConfirmOverlay', ['dailyConfirmCancelBtn']],
  ];
  for (const [overlayId, buttonIds] of closers) {
    const overlay = byId(overlayId);
    if (overlay === null) continue;
    overlay.addEventListener('click', (event) => {
      if (event.target === overlay) closeDialog(overlayId);
    });
    for (const id of buttonIds) {
      byId(id)?.addEventListener('click', () => {
        closeDialog(overlayId);
      });
    }
  }
}
