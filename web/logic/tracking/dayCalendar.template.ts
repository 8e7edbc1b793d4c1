import { escapeHtml } from '../formats';
import { weekdayHeads } from './calendarGrid';

export interface DayCalendarMarkupOptions {
  /** The panel's id; its parts take it as prefix, as `DayCalendar` expects. */
  readonly id: string;
  /** Accessible name of the pop-up. */
  readonly label: string;
}

/** The calendar icon of the buttons that open a pop-up calendar or picker. */
export const calendarIconMarkup =
  '<svg class="picker-icon" viewBox="0 0 20 20" aria-hidden="true" focusable="false"><rect x="3" y="4.5" width="14" height="12.5" rx="2" /><path d="M3 8.5h14M7 2.5v4M13 2.5v4" /></svg>';

/** The pop-up calendar's markup, hidden: head ‹ month ›, weekday row, empty day grid, "Bugün". */
export function dayCalendarMarkup({ id, label }: DayCalendarMarkupOptions): string {
  const prefix = escapeHtml(id);
  const weekdays = weekdayHeads
    .map(({ short, name }) => `<abbr title="${escapeHtml(name)}">${escapeHtml(short)}</abbr>`)
    .join('');
  return `<div id="${prefix}" class="calendar-popup" role="dialog" aria-label="${escapeHtml(label)}" hidden>
  <div class="calendar-head">
    <button id="${prefix}Prev" class="calendar-nav" type="button" aria-label="Önceki ay" data-tip="Önceki ay">‹</button>
    <span id="${prefix}Month" class="calendar-title" aria-live="polite"></span>
    <button id="${prefix}Next" class="calendar-nav" type="button" aria-label="Sonraki ay" data-tip="Sonraki ay">›</button>
  </div>
  <div class="calendar-weekdays">${weekdays}</div>
  <div id="${prefix}Days" class="calendar-days"></div>
  <div class="calendar-foot">
    <button id="${prefix}Today" class="calendar-today" type="button">Bugün</button>
  </div>
</div>`;
}
