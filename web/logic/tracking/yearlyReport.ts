/** The yearly report view: cards, the measure chart and the twelve-month table. */
import { requireById, writeText } from '../dom';
import { writeToned } from '../figureView';
import { onSectionShown, showSection } from '../frame/navigation';
import type { MonthlyReport } from './monthlyReport';
import { unreadableNotice, type RecordBook } from '../records/recordBook';
import type { PlantScope, PlantYear } from '../records/model';
import { showPlantChoice, wirePlantChoice } from './plantChoice';
import { showsSample } from './sampleBanner';
import type { ReportSelection, YearlyMeasure } from './selection';
import {
  chartColumns,
  measureDefinitions,
  monthFacts,
  plantsYearTable,
  yearlyCardViews,
  yearSums,
  yearTable,
  type MonthFacts,
  type YearlyCardView,
} from './yearlyFigures';
import { yearlyCardIds, yearlyReportIds, type YearlyCard } from './yearlyReport.ids';

const ids = yearlyReportIds;
const measureAttribute = 'data-yearly-measure';

function isMeasure(value: string | undefined): value is YearlyMeasure {
  return value === 'volume' || value === 'efficiency' || value === 'profit';
}

function renderCards(views: Record<YearlyCard, YearlyCardView>): void {
  for (const [name, view] of Object.entries(views) as [YearlyCard, YearlyCardView][]) {
    const value = requireById(yearlyCardIds[name]);
    writeToned(value, view);
    if (view.short === undefined) continue;
    const card = value.closest('.yearly-card');
    if (!(card instanceof HTMLElement)) continue;
    card.title = `${card.querySelector('.figure-label')?.textContent ?? ''}: ${view.text}`;
    // The short form is a visual stand-in only; the full amount stays the element's text.
    let short = card.querySelector<HTMLElement>('.yearly-card-short');
    if (view.short === null) {
      short?.remove();
      card.classList.remove('has-short');
      continue;
    }
    if (short === null) {
      short = document.createElement('strong');
      short.className = 'yearly-card-short';
      short.setAttribute('aria-hidden', 'true');
      value.after(short);
    }
    short.textContent = view.short;
    card.classList.add('has-short');
  }
}

function renderMeasureTexts(measure: YearlyMeasure): void {
  const definition = measureDefinitions[measure];
  writeText(requireById(ids.chartTitle), definition.title);
  writeText(requireById(ids.chartDescription), definition.description);
  writeText(requireById(ids.chartLegend), definition.legend);
  for (const button of requireById(ids.measureSwitch).querySelectorAll(`[${measureAttribute}]`)) {
    button.setAttribute('aria-pressed', String(button.getAttribute(measureAttribute) === measure));
  }
}

function renderChart(measure: YearlyMeasure, months: readonly MonthFacts[]): void {
  const chart = requireById(ids.chart);
  const columns = chartColumns(measure, months).map((column) => {
    const element = document.createElement('div');
    element.className = 'yearly-chart-column';
    element.title = column.tooltip;
    element.dataset.month = String(column.month);

    const track = document.createElement('div');
    track.className = 'yearly-chart-track';
    const bar = document.createElement('div');
    bar.className =
      column.tone === 'positive' ? 'yearly-chart-bar' : `yearly-chart-bar ${column.tone}`;
    bar.style.height = `${column.heightPercent}%`;
    const label = document.createElement('span');
    label.className = 'yearly-chart-value';
    label.textContent = column.label;
    bar.append(label);
    track.append(bar);

    const month = document.createElement('span');
    month.className = 'yearly-chart-month';
    month.textContent = column.shortMonth;
    element.append(track, month);
    return element;
  });
  chart.replaceChildren(...columns);
}

function cell(tag: 'th' | 'td', text: string, scope?: string): HTMLTableCellElement {
  const element = document.createElement(tag);
  element.textContent = text;
  if (scope !== undefined) element.scope = scope;
  return element;
}

/** Each plant's year and their total; hidden unless the report shows every plant. */
function renderPlants(plants: readonly PlantYear[] | null, months: readonly MonthFacts[]): void {
  const panel = requireById(ids.plantsPanel);
  panel.hidden = plants === null;
  if (plants === null) return;
  const table = plantsYearTable(plants, months);
  const headRow = document.createElement('tr');
  headRow.append(...table.head.map((heading) => cell('th', heading, 'col')));
  requireById(ids.plantsHead).replaceChildren(headRow);
  requireById(ids.plantsBody).replaceChildren(
    ...table.rows.map(([name = '', ...values]) => {
      const row = document.createElement('tr');
      row.className = 'yearly-plant-row';
      row.append(cell('th', name, 'row'), ...values.map((text) => cell('td', text)));
      return row;
    }),
  );
  const totalsRow = document.createElement('tr');
  totalsRow.className = 'yearly-totals-row';
  const [totalName = '', ...totals] = table.totals;
  totalsRow.append(cell('th', totalName, 'row'), ...totals.map((text) => cell('td', text)));
  requireById(ids.plantsFoot).replaceChildren(totalsRow);
}

function renderTable(measure: YearlyMeasure, months: readonly MonthFacts[]): void {
  const table = yearTable(measure, months);
  writeText(requireById(ids.tableTitle), table.title);

  const headRow = document.createElement('tr');
  headRow.append(...table.head.map((heading) => cell('th', heading, 'col')));
  requireById(ids.head).replaceChildren(headRow);

  const rows = table.rows.map((texts, month) => {
    const row = document.createElement('tr');
    row.dataset.month = String(month);
    row.tabIndex = 0;
    row.className = 'yearly-month-row';
    const [name = '', ...values] = texts;
    row.title = `${name} ayının raporunu aç`;
    row.append(cell('th', name, 'row'), ...values.map((text) => cell('td', text)));
    return row;
  });
  requireById(ids.body).replaceChildren(...rows);

  const totalsRow = document.createElement('tr');
  totalsRow.className = 'yearly-totals-row';
  const [totalName = '', ...totals] = table.totals;
  totalsRow.append(cell('th', totalName, 'row'), ...totals.map((text) => cell('td', text)));
  requireById(ids.foot).replaceChildren(totalsRow);
}

/** The yearly report: the year's cards, the chart of one measure and the month table. */
export class YearlyReport {
  private readonly field = requireById(ids.field, HTMLInputElement);
  // Each drawing takes a number; an answer that arrives after a newer request is dropped.
  private drawing = 0;
  // A hidden view is drawn when it is next shown: a year of saved shifts is not read for nothing.
  private stale = false;

  constructor(
    private readonly records: RecordBook,
    private readonly selection: ReportSelection,
    private readonly monthly: MonthlyReport,
  ) {}

  /** Wires the measure buttons, the month rows and the year field once, at start-up. */
  mount(): void {
    onSectionShown(() => {
      if (this.stale && !this.hidden()) void this.render();
    });
    this.records.onChange(() => {
      void this.render();
    });
    requireById(ids.measureSwitch).addEventListener('click', (event) => {
      const button = (event.target as Element | null)?.closest(`[${measureAttribute}]`);
      const measure = button?.getAttribute(measureAttribute) ?? undefined;
      if (!isMeasure(measure)) return;
      this.selection.setMeasure(measure);
      void this.render();
    });

    const body = requireById(ids.body);
    const monthOfRow = (target: EventTarget | null): number | null => {
      const row = (target as Element | null)?.closest('tr[data-month]');
      const month = Number(row?.getAttribute('data-month'));
      return row === null || row === undefined || !Number.isInteger(month) ? null : month;
    };
    body.addEventListener('click', (event) => {
      const month = monthOfRow(event.target);
      if (month !== null) this.openMonth(month);
    });
    body.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter' && event.key !== ' ') return;
      const month = monthOfRow(event.target);
      if (month === null) return;
      event.preventDefault();
      this.openMonth(month);
    });

    wirePlantChoice({ wrap: ids.plantChoice, select: ids.plant }, (plants) => {
      this.selection.setPlants(plants);
      void this.render();
      void this.monthly.render();
    });

    // Only 2025 and the years holding a saved shift: any other year snaps back.
    this.field.addEventListener('change', () => {
      const typed = this.field.value.trim();
      void this.plantScope()
        .then((plants) => this.records.reportYears(plants))
        .catch(() => [] as number[])
        .then((years) => {
          const year = /^\d{4}$/.test(typed) ? Number(typed) : NaN;
          if (years.includes(year)) this.selection.setYear(year);
          return this.render();
        });
    });
  }

  private openMonth(month: number): void {
    this.selection.setMonth(month, this.selection.year());
    void this.monthly.render();
    showSection('trackingMonthlyContent', 'monthly');
  }

  /** The plants chosen; this plant's on a computer of its own, which offers no choice. */
  private async plantScope(): Promise<PlantScope> {
    return (await this.records.sharedPlant()) === null ? 'this' : this.selection.plants();
  }

  private hidden(): boolean {
    return requireById(ids.view).hidden !== false;
  }

  private draw(
    year: number,
    measure: YearlyMeasure,
    months: readonly MonthFacts[],
    unreadable: string | null,
    plants: readonly PlantYear[] | null,
  ): void {
    this.field.value = String(year);
    this.field.removeAttribute('aria-invalid');
    writeText(requireById(ids.title), `${year} Yıllık Rapor`);

    renderCards(yearlyCardViews(yearSums(months)));
    renderMeasureTexts(measure);
    renderChart(measure, months);
    renderTable(measure, months);
    renderPlants(plants, months);

    const empty = !months.some((month) => month.hasData);
    const emptyState = requireById(ids.empty);
    writeText(emptyState, 'Bu yıl için kaydedilmiş çalışma bulunmuyor.');
    emptyState.hidden = !empty;
    requireById(ids.tableWrap).hidden = empty;
    requireById(ids.financialNote).hidden = empty;
    showsSample(
      'yearly',
      months.some((month) => month.sample),
    );
    const notice = requireById(ids.unreadable);
    writeText(notice, unreadable ?? '');
    notice.hidden = unreadable === null;
  }

  /** Redraws the whole view for the shared year and measure; a year not accepted snaps back. */
  async render(): Promise<void> {
    if (this.hidden()) {
      this.stale = true;
      return;
    }
    this.stale = false;
    const ticket = ++this.drawing;
    const measure = this.selection.measure();
    const year = this.selection.year();
    try {
      const plant = await this.records.sharedPlant();
      const plants = plant === null ? 'this' : this.selection.plants();
      // Every plant's year comes with each plant's in one reading.
      const everyPlant = plants === 'all' ? await this.records.plantsYear(year) : null;
      const months = everyPlant?.months ?? (await this.records.year(year));
      if (ticket !== this.drawing) return;
      showPlantChoice({ wrap: ids.plantChoice, select: ids.plant }, plant, plants);
      // Shifts that cannot be read are left out of the months' sums; the year names them.
      const unreadable = months.flatMap((month) => month.unreadable);
      this.draw(
        year,
        measure,
        monthFacts(months),
        unreadableNotice(unreadable),
        everyPlant?.plants ?? null,
      );
    } catch (error) {
      if (ticket !== this.drawing) return;
      requireById(ids.unreadable).hidden = true;
      this.field.value = String(year);
      const empty = requireById(ids.empty);
      empty.textContent = `Kayıtlar okunamadı: ${error instanceof Error ? error.message : String(error)}`;
      empty.hidden = false;
      requireById(ids.tableWrap).hidden = true;
      requireById(ids.plantsPanel).hidden = true;
    }
  }
}
