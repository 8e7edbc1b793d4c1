/** The yearly report view: cards, the measure chart and the twelve-month table. */
import { byId, setTextById, setValueById } from '../dom';
import { showSection } from '../frame/navigation';
import { renderMonthly } from './monthlyReport';
import { monthTable, sampleYear } from './sampleYear';
import { getMeasure, setMeasure, setMonth, type YearlyMeasure } from './selection';
import {
  cardTexts,
  chartColumns,
  measureDefinitions,
  sampleYearMonths,
  shortMoney,
  yearSums,
  yearTable,
  type YearSums,
} from './yearlyFigures';

const measureAttribute = 'data-yearly-measure';

function setHiddenById(id: string, hidden: boolean): void {
  const element = byId(id);
  if (element !== null) element.hidden = hidden;
}

function isMeasure(value: string | undefined): value is YearlyMeasure {
  return value === 'volume' || value === 'efficiency' || value === 'profit';
}

function openMonth(month: number): void {
  setMonth(month);
  renderMonthly();
  showSection('trackingMonthlyContent', 'monthly');
}

/** Wires the measure buttons, the month rows and the year field once, at start-up. */
export function wireYearlyReport(): void {
  byId('yearlyMeasureSwitch')?.addEventListener('click', (event) => {
    const button = (event.target as Element | null)?.closest(`[${measureAttribute}]`);
    const measure = button?.getAttribute(measureAttribute) ?? undefined;
    if (!isMeasure(measure)) return;
    setMeasure(measure);
    renderYearly();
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

  // Only the sample year has records: any other year snaps back when the field settles.
  byId('yearlyResultYear')?.addEventListener('change', renderYearly);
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

function renderChart(measure: YearlyMeasure): void {
  const chart = byId('yearlyProductionChart');
  if (chart === null) return;
  const columns = chartColumns(measure, monthTable).map((column) => {
    const element = document.createElement('div');
    element.className = 'yearly-chart-column';
    element.title = column.tooltip;
    element.dataset.month = String(column.month);

    const track = document.createElement('div');
    track.className = 'yearly-chart-track';
    const bar = document.createElement('div');
    bar.className = 'yearly-chart-bar';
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

function renderTable(measure: YearlyMeasure, months: ReturnType<typeof sampleYearMonths>): void {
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

/** Redraws the whole view for the shared yearly measure; the year field returns to 2025. */
export function renderYearly(): void {
  const measure = getMeasure();
  const months = sampleYearMonths();

  setValueById('yearlyResultYear', sampleYear);
  byId('yearlyResultYear')?.removeAttribute('aria-invalid');
  setTextById('yearlyResultTitle', `${sampleYear} Yıllık Rapor`);

  renderCards(yearSums(months));
  renderMeasureTexts(measure);
  renderChart(measure);
  renderTable(measure, months);

  setHiddenById('yearlyResultEmpty', true);
  setHiddenById('yearlyResultTableWrap', false);
  setHiddenById('yearlyFinancialNote', false);
}
