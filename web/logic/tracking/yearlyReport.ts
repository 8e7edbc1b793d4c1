/** The yearly report view: cards, the measure chart and the twelve-month table. */
import { byId, setTextById, setValueById } from '../dom';
import { onSectionShown, showSection } from '../frame/navigation';
import { renderMonthly } from './monthlyReport';
import type { RecordBook } from './recordBook';
import { showsSample } from './sampleBanner';
import { sampleYear } from './sampleYear';
import {
  getMeasure,
  getYear,
  setMeasure,
  setMonth,
  setYear,
  type YearlyMeasure,
} from './selection';
import {
  cardTexts,
  chartColumns,
  measureDefinitions,
  monthFacts,
  sampleYearMonths,
  shortMoney,
  yearSums,
  yearTable,
  type MonthFacts,
  type YearSums,
} from './yearlyFigures';

let book: RecordBook | null = null;
// Each drawing takes a number; an answer that arrives after a newer request is dropped.
let drawing = 0;

const measureAttribute = 'data-yearly-measure';

function setHiddenById(id: string, hidden: boolean): void {
  const element = byId(id);
  if (element !== null) element.hidden = hidden;
}

function isMeasure(value: string | undefined): value is YearlyMeasure {
  return value === 'volume' || value === 'efficiency' || value === 'profit';
}

function openMonth(month: number): void {
  setMonth(month, getYear());
  void renderMonthly();
  showSection('trackingMonthlyContent', 'monthly');
}

/** Wires the measure buttons, the month rows and the year field once, at start-up. */
export function wireYearlyReport(records: RecordBook): void {
  book = records;
  onSectionShown(() => {
    if (stale && !viewHidden()) void renderYearly();
  });
  records.onChange(() => {
    void renderYearly();
  });
  byId('yearlyMeasureSwitch')?.addEventListener('click', (event) => {
    const button = (event.target as Element | null)?.closest(`[${measureAttribute}]`);
    const measure = button?.getAttribute(measureAttribute) ?? undefined;
    if (!isMeasure(measure)) return;
    setMeasure(measure);
    void renderYearly();
  });

  const body = byId('yearlyResultsBody');
  const monthOfRow = (target: EventTarget | null): number | null => {
    const row = (target as Element | null)?.closest('tr[data-month]');
    const month = Number(row?.getAttribute('data-month'));
    return row === null || row === undefined || !Number.isInteger(month) ? null : month;
  };
  body?.addEventListener('click', (event) => {
    const month = monthOfRow(event.target);
    if (month !== null) openMonth(month);
  });
  body?.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    const month = monthOfRow(event.target);
    if (month === null) return;
    event.preventDefault();
    openMonth(month);
  });

  // Only 2025 and the years holding a saved shift: any other year snaps back.
  const yearField = byId('yearlyResultYear');
  yearField?.addEventListener('change', () => {
    if (!(yearField instanceof HTMLInputElement)) return;
    const typed = yearField.value.trim();
    void records
      .reportYears()
      .catch(() => [] as number[])
      .then((years) => {
        const year = /^\d{4}$/.test(typed) ? Number(typed) : NaN;
        if (years.includes(year)) setYear(year);
        return renderYearly();
      });
  });
}

function renderCards(sums: YearSums): void {
  for (const [id, text] of Object.entries(cardTexts(sums))) setTextById(id, text);
  const amounts: Record<string, number> = {
    yearlyPurchase: sums.purchase,
    yearlyRevenue: sums.revenue,
    yearlyGross: sums.revenue - sums.purchase,
    yearlyFixed: sums.labor + sums.overhead,
    yearlyProfit: sums.profit,
  };
  for (const [id, amount] of Object.entries(amounts)) {
    const value = byId(id);
    const card = value?.closest('.yearly-card');
    if (value === null || !(card instanceof HTMLElement)) continue;
    card.title = `${card.querySelector('.figure-label')?.textContent ?? ''}: ${value.textContent}`;
    // The short form is a visual stand-in only; the full amount stays the element's text.
    let short = card.querySelector<HTMLElement>('.yearly-card-short');
    const shortText = shortMoney(amount);
    if (shortText === null) {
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
    short.textContent = shortText;
    card.classList.add('has-short');
  }
}

function renderMeasureTexts(measure: YearlyMeasure): void {
  const definition = measureDefinitions[measure];
  setTextById('yearlyChartTitle', definition.title);
  setTextById('yearlyChartDescription', definition.description);
  setTextById('yearlyChartLegend', definition.legend);
  for (const button of document.querySelectorAll(`#yearlyMeasureSwitch [${measureAttribute}]`)) {
    button.setAttribute('aria-pressed', String(button.getAttribute(measureAttribute) === measure));
  }
}

function renderChart(measure: YearlyMeasure, months: readonly MonthFacts[]): void {
  const chart = byId('yearlyProductionChart');
  if (chart === null) return;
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

function renderTable(measure: YearlyMeasure, months: readonly MonthFacts[]): void {
  const table = yearTable(measure, months);
  setTextById('yearlyTableTitle', table.title);

  const headRow = document.createElement('tr');
  headRow.append(...table.head.map((heading) => cell('th', heading, 'col')));
  byId('yearlyResultsHead')?.replaceChildren(headRow);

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
  byId('yearlyResultsBody')?.replaceChildren(...rows);

  const totalsRow = document.createElement('tr');
  totalsRow.className = 'yearly-totals-row';
  const [totalName = '', ...totals] = table.totals;
  totalsRow.append(cell('th', totalName, 'row'), ...totals.map((text) => cell('td', text)));
  byId('yearlyResultsFoot')?.replaceChildren(totalsRow);
}

function draw(year: number, measure: YearlyMeasure, months: readonly MonthFacts[]): void {
  setValueById('yearlyResultYear', year);
  byId('yearlyResultYear')?.removeAttribute('aria-invalid');
  setTextById('yearlyResultTitle', `${year} Yıllık Rapor`);

  const sums = yearSums(months);
  renderCards(sums);
  renderMeasureTexts(measure);
  renderChart(measure, months);
  renderTable(measure, months);
  for (const id of ['yearlyGross', 'yearlyMarkup']) {
    byId(id)?.classList.toggle('negative', sums.revenue < sums.purchase);
  }
  for (const id of ['yearlyProfit', 'yearlyMargin']) {
    byId(id)?.classList.toggle('negative', sums.profit < 0);
  }

  const empty = !months.some((month) => month.hasData);
  setTextById('yearlyResultEmpty', 'Bu yıl için kaydedilmiş çalışma bulunmuyor.');
  setHiddenById('yearlyResultEmpty', !empty);
  setHiddenById('yearlyResultTableWrap', empty);
  setHiddenById('yearlyFinancialNote', empty);
  showsSample(
    'yearly',
    months.some((month) => month.sample),
  );
}

// A hidden view is drawn when it is next shown: a year of saved shifts is not read for nothing.
let stale = false;

function viewHidden(): boolean {
  return byId('yearlyReportView')?.hidden !== false;
}

/** Redraws the whole view for the shared year and measure; a year not accepted snaps back. */
export async function renderYearly(): Promise<void> {
  if (book !== null && viewHidden()) {
    stale = true;
    return;
  }
  stale = false;
  const ticket = ++drawing;
  const measure = getMeasure();
  const year = getYear();
  if (book === null) {
    draw(sampleYear, measure, sampleYearMonths());
    return;
  }
  try {
    const months = monthFacts(await book.year(year));
    if (ticket !== drawing) return;
    draw(year, measure, months);
  } catch (error) {
    if (ticket !== drawing) return;
    setValueById('yearlyResultYear', year);
    const empty = byId('yearlyResultEmpty');
    if (empty !== null) {
      empty.textContent = `Kayıtlar okunamadı: ${error instanceof Error ? error.message : String(error)}`;
      empty.hidden = false;
    }
    setHiddenById('yearlyResultTableWrap', true);
  }
}
