import { byId, setTextById, setValueById } from '../dom';
import { localIsoDate } from './calendarGrid';
import {
  monthlyReportFigures,
  savedMonthFigures,
  type MonthlyReportFigures,
  type ShiftRow,
} from './monthlyReportFigures';
import { MonthPicker } from './monthPicker';
import type { RecordBook } from './recordBook';
import { showsSample } from './sampleBanner';
import { getMonth, getMonthYear, setMonth } from './selection';

const monthFieldId = 'monthlyResultMonth';
const rowsBodyId = 'monthlyResultsBody';
const negativeFigureIds = [
  'trackedOperationGross',
  'trackedOperationMarkup',
  'trackedOperationProfit',
  'trackedOperationMargin',
];

const emptyText = 'Bu ay için kaydedilmiş çalışma bulunmuyor.';

// Created when the page is wired; renderMonthly shows each month it writes on its button.
let monthPicker: MonthPicker | null = null;
let book: RecordBook | null = null;
// Each drawing takes a number; an answer that arrives after a newer request is dropped.
let drawing = 0;

/** Opens the records page on a shift of a yyyy-mm-dd date. */
let openRecord: (date: string, id?: string) => void = () => undefined;

function shiftRowElement(row: ShiftRow): HTMLTableRowElement {
  const tableRow = document.createElement('tr');
  tableRow.className = 'monthly-shift-row';
  tableRow.dataset.date = row.date;
  tableRow.dataset.id = row.id;
  // A focusable row so the keyboard reaches the same action as the mouse.
  tableRow.tabIndex = 0;
  tableRow.setAttribute('aria-label', `${row.dateText} · ${row.shift}: kaydı aç`);
  for (const text of [row.dateText, row.shift, row.customer, row.crew, row.input]) {
    const cell = document.createElement('td');
    cell.textContent = text;
    tableRow.append(cell);
  }
  const statusCell = document.createElement('td');
  const chip = document.createElement('span');
  chip.className = row.good ? 'shift-status good' : 'shift-status';
  chip.textContent = row.status;
  statusCell.append(chip);
  tableRow.append(statusCell);
  return tableRow;
}

function rowOf(event: Event): HTMLTableRowElement | null {
  const target = event.target;
  if (!(target instanceof Element)) return null;
  return target.closest<HTMLTableRowElement>('tr[data-date]');
}

/** The year and 0-based month of a yyyy-mm value, or null for anything else. */
export function parseMonthValue(value: string): { year: number; month: number } | null {
  const match = /^(\d{4})-(\d{1,2})$/.exec(value);
  if (match === null) return null;
  const month = Number(match[2]) - 1;
  return month < 0 || month > 11 ? null : { year: Number(match[1]), month };
}

/** Wires the page's controls once, at start-up. */
export function wireMonthlyReport(
  records: RecordBook,
  openRecordPage: (date: string, id?: string) => void,
): void {
  book = records;
  openRecord = openRecordPage;
  const field = byId(monthFieldId);
  if (field !== null && byId('monthlyMonthPicker') !== null) {
    monthPicker = new MonthPicker({
      value: monthFieldId,
      button: 'monthlyResultMonthButton',
      text: 'monthlyResultMonthText',
      picker: 'monthlyMonthPicker',
    });
  }
  field?.addEventListener('change', () => {
    if (!(field instanceof HTMLInputElement)) return;
    const chosen = parseMonthValue(field.value);
    void records
      .reportYears()
      .catch(() => [] as number[])
      .then((years) => {
        // Only 2025 and years holding a saved shift; anything else snaps back.
        if (chosen !== null && years.includes(chosen.year)) setMonth(chosen.month, chosen.year);
        return renderMonthly();
      });
  });

  // One listener on the body serves every row that renderMonthly draws later.
  const body = byId(rowsBodyId);
  body?.addEventListener('click', (event) => {
    const row = rowOf(event);
    if (row?.dataset.date !== undefined) openRecord(row.dataset.date, row.dataset.id);
  });
  body?.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    const row = rowOf(event);
    if (row?.dataset.date === undefined) return;
    event.preventDefault();
    openRecord(row.dataset.date, row.dataset.id);
  });
  records.onChange(() => {
    void renderMonthly();
  });
}

function draw(figures: MonthlyReportFigures): void {
  setValueById(monthFieldId, figures.fieldValue);
  monthPicker?.showValue();
  for (const [id, text] of Object.entries(figures.texts)) setTextById(id, text);
  for (const id of negativeFigureIds) {
    byId(id)?.classList.toggle('negative', figures.negative.includes(id));
  }

  const body = byId(rowsBodyId);
  body?.replaceChildren(...figures.rows.map(shiftRowElement));

  const empty = figures.rows.length === 0;
  const emptyState = byId('monthlyResultEmpty');
  if (emptyState !== null) {
    emptyState.textContent = emptyText;
    emptyState.hidden = !empty;
  }
  const tableWrap = byId('monthlyResultTableWrap');
  if (tableWrap !== null) tableWrap.hidden = empty;
  showsSample('monthly', figures.sample);
}

/** Redraws the monthly view for the shared report month. */
export async function renderMonthly(): Promise<void> {
  const ticket = ++drawing;
  const year = getMonthYear();
  const month = getMonth();
  if (book === null) {
    draw(monthlyReportFigures(month));
    return;
  }
  try {
    // The sums come from storage with the shifts: a cold page adds up nothing itself.
    const [entries, totals, years] = await Promise.all([
      book.month(year, month),
      book.monthTotals(year, month),
      book.reportYears(),
    ]);
    if (ticket !== drawing) return;
    const field = byId(monthFieldId);
    field?.setAttribute('min', `${String(years[0] ?? year).padStart(4, '0')}-01`);
    field?.setAttribute('max', `${String(years.at(-1) ?? year).padStart(4, '0')}-12`);
    draw(
      entries.source === 'sample'
        ? monthlyReportFigures(month)
        : savedMonthFigures(year, month, entries.entries, totals, localIsoDate(new Date())),
    );
  } catch (error) {
    if (ticket !== drawing) return;
    const emptyState = byId('monthlyResultEmpty');
    if (emptyState !== null) {
      emptyState.textContent = `Kayıtlar okunamadı: ${error instanceof Error ? error.message : String(error)}`;
      emptyState.hidden = false;
    }
  }
}
