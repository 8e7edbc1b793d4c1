import { byId, setTextById, setValueById } from '../dom';
import { showSection } from '../frame/navigation';
import { monthlyReportFigures, parseMonthField, type ShiftRow } from './monthlyReportFigures';
import { MonthPicker } from './monthPicker';
import { showRecordForDate } from './recordsPage';
import { getMonth, setMonth } from './selection';

const monthFieldId = 'monthlyResultMonth';
const rowsBodyId = 'monthlyResultsBody';

// Created when the page is wired; renderMonthly shows each month it writes on its button.
let monthPicker: MonthPicker | null = null;

/** Opens the records page on the record of a yyyy-mm-dd date. */
function openRecordOfDate(date: string): void {
  showRecordForDate(date);
  showSection('trackingResultsContent');
}

function shiftRowElement(row: ShiftRow): HTMLTableRowElement {
  const tableRow = document.createElement('tr');
  tableRow.className = 'monthly-shift-row';
  tableRow.dataset.date = row.date;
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

function rowDate(event: Event): string | null {
  const target = event.target;
  if (!(target instanceof Element)) return null;
  const row = target.closest<HTMLTableRowElement>('tr[data-date]');
  return row?.dataset.date ?? null;
}

/** Wires the page's controls once, at start-up. */
export function wireMonthlyReport(): void {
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
    const month = parseMonthField(field.value);
    if (month !== null) setMonth(month);
    // Always redraw: it writes the shown month back, so a refused value snaps back.
    renderMonthly();
  });

  // One listener on the body serves every row that renderMonthly draws later.
  const body = byId(rowsBodyId);
  body?.addEventListener('click', (event) => {
    const date = rowDate(event);
    if (date !== null) openRecordOfDate(date);
  });
  body?.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    const date = rowDate(event);
    if (date === null) return;
    event.preventDefault();
    openRecordOfDate(date);
  });
}

/** Redraws the monthly view for the shared report month. */
export function renderMonthly(): void {
  const figures = monthlyReportFigures(getMonth());
  setValueById(monthFieldId, figures.fieldValue);
  monthPicker?.showValue();
  for (const [id, text] of Object.entries(figures.texts)) setTextById(id, text);

  const body = byId(rowsBodyId);
  body?.replaceChildren(...figures.rows.map(shiftRowElement));

  const empty = figures.rows.length === 0;
  const emptyState = byId('monthlyResultEmpty');
  if (emptyState !== null) emptyState.hidden = !empty;
  const tableWrap = byId('monthlyResultTableWrap');
  if (tableWrap !== null) tableWrap.hidden = empty;
}
