/** The records page: one sample record at a time, picked from a month calendar. */
import { byId, requireById, setTextById, setValueById } from '../dom';
import { formatLongDate } from '../formats';
import { closeDialog } from '../frame/dialogs';
import { comparisonRows, formatSignedKg, formatWholeKg, overallVerdict } from './recordComparison';
import {
  calendarGrid,
  shiftCalendarMonth,
  shortNumericDate,
  type CalendarMonth,
} from './recordsCalendar';
import { recordOfDate, referenceMonth, sampleYear, type ProductionRecord } from './sampleYear';
import { getRecord, setRecord } from './selection';

const referenceCalendarMonth: CalendarMonth = { year: sampleYear, month: referenceMonth };

// The month the calendar shows; independent of the current record.
let calendarMonth: CalendarMonth = referenceCalendarMonth;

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

function drawCalendar(): void {
  const grid = calendarGrid(calendarMonth, (date) => recordOfDate(date) !== null, selectedDate());
  setTextById('recordCalendarMonth', grid.title);
  const cells: HTMLElement[] = [];
  for (let blank = 0; blank < grid.leadingBlanks; blank++) {
    const cell = document.createElement('span');
    cell.className = 'record-calendar-blank';
    cell.setAttribute('aria-hidden', 'true');
    cells.push(cell);
  }
  for (const day of grid.days) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'record-calendar-day';
    button.classList.toggle('recorded', day.recorded);
    button.dataset.date = day.date;
    button.setAttribute('aria-label', day.label);
    button.setAttribute('aria-pressed', String(day.selected));
    button.textContent = String(day.day);
    cells.push(button);
  }
  byId('recordCalendarDays')?.replaceChildren(...cells);
}

function calendarOpen(): boolean {
  return byId('recordCalendar')?.hidden === false;
}

function setCalendarOpen(open: boolean): void {
  const calendar = byId('recordCalendar');
  if (calendar === null) return;
  calendar.hidden = !open;
  byId('dailyResultDateButton')?.setAttribute('aria-expanded', String(open));
}

function moveCalendar(delta: number): void {
  calendarMonth = shiftCalendarMonth(calendarMonth, delta);
  drawCalendar();
}

/** Wires the date field, the calendar and the record dialogs' closing; once, at start-up. */
export function wireRecordsPage(): void {
  const trigger = byId('dailyResultDateButton');
  const calendar = byId('recordCalendar');
  if (trigger === null || calendar === null) return;
  const dateField = trigger.closest('.record-date-field') ?? trigger;

  trigger.addEventListener('click', () => {
    drawCalendar();
    setCalendarOpen(!calendarOpen());
  });
  requireById('recordCalendarPrev').addEventListener('click', () => {
    moveCalendar(-1);
  });
  requireById('recordCalendarNext').addEventListener('click', () => {
    moveCalendar(1);
  });
  requireById('recordCalendarToday').addEventListener('click', () => {
    calendarMonth = referenceCalendarMonth;
    drawCalendar();
  });
  requireById('recordCalendarDays').addEventListener('click', (event) => {
    const day = event.target instanceof Element ? event.target.closest('[data-date]') : null;
    if (!(day instanceof HTMLElement) || day.dataset.date === undefined) return;
    setValueById('dailyResultDate', day.dataset.date);
    showRecordForDate(day.dataset.date);
    setCalendarOpen(false);
    trigger.focus();
  });

  document.addEventListener('click', (event) => {
    // A day button is gone from the page by the time this runs when a redraw replaced it.
    if (!calendarOpen() || !(event.target instanceof Node)) return;
    if (event.target.isConnected && !dateField.contains(event.target)) setCalendarOpen(false);
  });
  // The frame's Escape rule hides the calendar; this keeps the trigger's state and focus in step.
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || event.defaultPrevented) return;
    const focusInside = calendar.contains(document.activeElement);
    setCalendarOpen(false);
    if (focusInside) trigger.focus();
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
