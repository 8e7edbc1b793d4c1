import { requireById, writeText } from '../dom';
import { missingValue } from '../formats';
import { writeToned, type FigureView } from '../figureView';
import { localIsoDate } from './calendarGrid';
import { monthlyFigureIds, monthlyReportIds, type MonthlyFigure } from './monthlyReport.ids';
import {
  monthlyReportFigures,
  type MonthlyReportFigures,
  type ShiftRow,
} from './monthlyReportFigures';
import { MonthPicker } from './monthPicker';
import { shortfallNotice, unreadableNotice, type RecordBook } from '../records/recordBook';
import type { MonthListing, UnreadableRecord } from '../records/model';
import { formatGapValue } from '../records/yieldGap';
import { showsSample } from './sampleBanner';
import { showPlantChoice, wirePlantChoice } from './plantChoice';
import type { PlantScope } from '../records/model';
import type { ReportSelection } from './selection';

const ids = monthlyReportIds;
const emptyText = 'Bu ay için kaydedilmiş çalışma bulunmuyor.';

function shiftRowElement(row: ShiftRow, showsPlant: boolean): HTMLTableRowElement {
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
  // Every plant's shifts in one table: each names its plant under its shift.
  if (showsPlant && row.plant !== undefined) {
    const plant = document.createElement('small');
    plant.className = 'shift-plant';
    plant.textContent = row.plant;
    tableRow.children[1]?.append(plant);
  }
  const statusCell = document.createElement('td');
  const chip = document.createElement('span');
  chip.className = row.standing === 'fair' ? 'shift-status' : `shift-status ${row.standing}`;
  // The rows the summary counts as needing attention stand out in the table too.
  tableRow.classList.toggle('needs-attention', row.standing === 'attention');
  chip.textContent = row.status;
  statusCell.append(chip);
  if (row.waiting) {
    tableRow.classList.add('waiting');
    const mark = document.createElement('span');
    mark.className = 'waiting-mark';
    mark.textContent = 'gönderilmeyi bekliyor';
    statusCell.append(' ', mark);
  }
  const gapCell = document.createElement('td');
  gapCell.className = row.gap?.lt(0) === true ? 'amount gap-value negative' : 'amount gap-value';
  gapCell.textContent = formatGapValue(row.gap);
  tableRow.append(statusCell, gapCell);
  return tableRow;
}

/**
 * Names the month's saved shifts that cannot be read, and says when the shared server's shifts
 * are missing; hidden when there is neither.
 */
function drawUnreadable(
  records: readonly UnreadableRecord[],
  listing: Pick<MonthListing, 'shortfall'> = {},
): void {
  const notice = requireById(ids.unreadable);
  const texts = [shortfallNotice(listing), unreadableNotice(records)].filter(
    (text): text is string => text !== null,
  );
  writeText(notice, texts.join(' '));
  notice.hidden = texts.length === 0;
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

/** The monthly report: the month's figures and its shifts, each row opening its record. */
export class MonthlyReport {
  private readonly field = requireById(ids.field, HTMLInputElement);
  private readonly picker = new MonthPicker({
    value: ids.field,
    button: ids.button,
    text: ids.text,
    picker: ids.picker,
  });
  // Each drawing takes a number; an answer that arrives after a newer request is dropped.
  private drawing = 0;

  constructor(
    private readonly records: RecordBook,
    private readonly selection: ReportSelection,
    private readonly openRecord: (date: string, id?: string) => void,
  ) {}

  /** Wires the page's controls once, at start-up; `plantsChosen` hears a new plant choice. */
  mount(plantsChosen: () => void = () => undefined): void {
    wirePlantChoice({ wrap: ids.plantChoice, select: ids.plant }, (plants) => {
      this.selection.setPlants(plants);
      void this.render();
      plantsChosen();
    });
    this.field.addEventListener('change', () => {
      const chosen = parseMonthValue(this.field.value);
      void this.plantScope()
        .then((plants) => this.records.reportYears(plants))
        .catch(() => [] as number[])
        .then((years) => {
          // Only 2025 and years holding a saved shift; anything else snaps back.
          if (chosen !== null && years.includes(chosen.year))
            this.selection.setMonth(chosen.month, chosen.year);
          return this.render();
        });
    });

    // One listener on the body serves every row that render draws later.
    const body = requireById(ids.rows);
    body.addEventListener('click', (event) => {
      const row = rowOf(event);
      if (row?.dataset.date !== undefined) this.openRecord(row.dataset.date, row.dataset.id);
    });
    body.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter' && event.key !== ' ') return;
      const row = rowOf(event);
      if (row?.dataset.date === undefined) return;
      event.preventDefault();
      this.openRecord(row.dataset.date, row.dataset.id);
    });
    // The shift that lost the most, one click from its record and its worst product there.
    const worst = requireById(ids.worstShift, HTMLButtonElement);
    worst.addEventListener('click', () => {
      const { date, id } = worst.dataset;
      if (date !== undefined && date !== '') this.openRecord(date, id);
    });
    this.records.onChange(() => {
      void this.render();
    });
  }

  /** The plants chosen; this plant's on a computer of its own, which offers no choice. */
  private async plantScope(): Promise<PlantScope> {
    return (await this.records.sharedPlant()) === null ? 'this' : this.selection.plants();
  }

  private draw(figures: MonthlyReportFigures, showsPlant: boolean): void {
    this.field.value = figures.fieldValue;
    this.picker.showValue();
    for (const [name, view] of Object.entries(figures.figures) as [MonthlyFigure, FigureView][]) {
      writeToned(requireById(monthlyFigureIds[name]), view);
    }
    requireById(ids.rows).replaceChildren(
      ...figures.rows.map((row) => shiftRowElement(row, showsPlant)),
    );
    const attention = requireById(ids.attentionShifts);
    writeText(attention, figures.attentionShifts);
    attention.hidden = figures.attentionShifts === '';
    const worst = requireById(ids.worstShift, HTMLButtonElement);
    const shift = figures.worstShift;
    worst.disabled = shift === null;
    const named =
      shift === null ? '' : `${shift.dateText} · ${shift.shift} (${formatGapValue(shift.gap)})`;
    if (shift === null) worst.textContent = missingValue;
    else {
      // The shift stays on paper; what the button does on screen does not (print.css).
      // One text box, so the button's own layout flows it as one line.
      const text = document.createElement('span');
      const opens = document.createElement('span');
      opens.className = 'opens-record';
      opens.textContent = ' — kaydı aç';
      text.append(
        shift.gap?.lt(0) === true ? named : `Kaybettiren vardiya yok; en düşük: ${named}`,
        opens,
      );
      worst.replaceChildren(text);
    }
    worst.dataset.date = shift?.date ?? '';
    worst.dataset.id = shift?.id ?? '';

    const empty = figures.rows.length === 0;
    const emptyState = requireById(ids.empty);
    emptyState.textContent = emptyText;
    emptyState.hidden = !empty;
    requireById(ids.tableWrap).hidden = empty;
    showsSample('monthly', figures.sample);
  }

  /** Redraws the report for the shared report month. */
  async render(): Promise<void> {
    const ticket = ++this.drawing;
    const year = this.selection.monthYear();
    const month = this.selection.month();
    try {
      const plant = await this.records.sharedPlant();
      const plants = plant === null ? 'this' : this.selection.plants();
      // One answer holds the month's shifts and their sums: a cold page adds up nothing itself.
      const [listing, years] = await Promise.all([
        this.records.month(year, month, plants),
        this.records.reportYears(plants),
      ]);
      if (ticket !== this.drawing) return;
      showPlantChoice({ wrap: ids.plantChoice, select: ids.plant }, plant, plants);
      this.field.min = `${String(years[0] ?? year).padStart(4, '0')}-01`;
      this.field.max = `${String(years.at(-1) ?? year).padStart(4, '0')}-12`;
      this.draw(monthlyReportFigures(listing, localIsoDate(new Date())), plants === 'all');
      drawUnreadable(listing.unreadable, listing);
    } catch (error) {
      if (ticket !== this.drawing) return;
      drawUnreadable([]);
      const emptyState = requireById(ids.empty);
      emptyState.textContent = `Kayıtlar okunamadı: ${error instanceof Error ? error.message : String(error)}`;
      emptyState.hidden = false;
    }
  }
}
