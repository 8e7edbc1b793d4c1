/** A pop-up month calendar of day buttons: the records page's and the daily entry's date field. */
import { requireById } from '../dom';
import { Popover } from '../frame/popover';
import {
  calendarGrid,
  compareCalendarMonths,
  parseIsoDate,
  shiftCalendarMonth,
  shiftIsoDate,
  type CalendarGrid,
  type CalendarMonth,
} from './calendarGrid';

export interface DayCalendarOptions {
  /** The panel's id; its parts are `<id>Prev`, `<id>Month`, `<id>Next`, `<id>Days`, `<id>Today`. */
  readonly id: string;
  readonly trigger: HTMLElement;
  /** The date field the calendar belongs to; clicks inside it are not outside clicks. */
  readonly field: HTMLElement;
  /** The month shown first. */
  readonly initialMonth: CalendarMonth;
  /** The month "Bugün" shows. */
  readonly todayMonth: () => CalendarMonth;
  /** The month to show on opening; null, or no function, keeps the month last shown. */
  readonly monthOnOpen?: () => CalendarMonth | null;
  readonly selectedDate: () => string;
  /** Given, recorded days are marked and named as such. */
  readonly isRecorded?: (date: string) => boolean;
  /** Fetches what `isRecorded` needs for a month; the days are drawn again once it is there. */
  readonly prepareMonth?: (month: CalendarMonth) => Promise<void>;
  /** The user's today, marked in the grid. */
  readonly today?: () => string;
  /** A day was chosen; the calendar closes after this. */
  readonly onPick: (date: string) => void;
}

const arrowSteps: Readonly<Record<string, number>> = {
  ArrowLeft: -1,
  ArrowRight: 1,
  ArrowUp: -7,
  ArrowDown: 7,
};

export class DayCalendar {
  private shown: CalendarMonth;
  private readonly days: HTMLElement;
  private readonly popover: Popover;

  constructor(private readonly options: DayCalendarOptions) {
    this.shown = options.initialMonth;
    this.days = requireById(`${options.id}Days`);
    this.popover = new Popover({
      trigger: options.trigger,
      panel: requireById(options.id),
      field: options.field,
      beforeOpen: () => {
        this.shown = options.monthOnOpen?.() ?? this.shown;
        this.draw();
      },
      focusOnOpen: () => this.dayToFocus(),
    });

    requireById(`${options.id}Prev`).addEventListener('click', () => {
      this.show(shiftCalendarMonth(this.shown, -1));
    });
    requireById(`${options.id}Next`).addEventListener('click', () => {
      this.show(shiftCalendarMonth(this.shown, 1));
    });
    requireById(`${options.id}Today`).addEventListener('click', () => {
      this.show(options.todayMonth());
    });
    this.days.addEventListener('click', (event) => {
      const date = dateOf(event.target);
      if (date === null) return;
      options.onPick(date);
      this.popover.close();
    });
    this.days.addEventListener('keydown', (event) => {
      this.moveFocus(event);
    });
  }

  /** Makes `month` the one the calendar shows the next time it opens. */
  moveTo(month: CalendarMonth): void {
    this.shown = month;
  }

  private show(month: CalendarMonth): void {
    this.shown = month;
    this.draw();
  }

  private draw(): void {
    const drawn = this.paint();
    const month = this.shown;
    this.options.prepareMonth?.(month).then(
      () => {
        if (compareCalendarMonths(month, this.shown) !== 0) return;
        const marks = (grid: CalendarGrid): string => grid.days.map((day) => day.recorded).join();
        if (marks(this.grid()) !== marks(drawn)) this.paint();
      },
      // Without the marks the days stay choosable; the page says what failed when one is picked.
      () => undefined,
    );
  }

  private grid(): CalendarGrid {
    return calendarGrid(this.shown, {
      selectedDate: this.options.selectedDate(),
      isRecorded: this.options.isRecorded,
      today: this.options.today?.(),
    });
  }

  private paint(): CalendarGrid {
    const grid = this.grid();
    const focused = this.days.contains(document.activeElement)
      ? dateOf(document.activeElement)
      : null;
    requireById(`${this.options.id}Month`).textContent = grid.title;
    this.days.replaceChildren(...dayCells(grid));
    if (focused !== null) this.days.querySelector<HTMLElement>(`[data-date="${focused}"]`)?.focus();
    return grid;
  }

  // The chosen day when it is on screen, otherwise today, otherwise the 1st.
  private dayToFocus(): HTMLElement | null {
    return (
      this.days.querySelector<HTMLElement>('[aria-pressed="true"]') ??
      this.days.querySelector<HTMLElement>('[aria-current="date"]') ??
      this.days.querySelector<HTMLElement>('[data-date]')
    );
  }

  // Arrows walk the days, turning the month at its ends.
  private moveFocus(event: KeyboardEvent): void {
    const step = arrowSteps[event.key];
    const from = dateOf(event.target);
    if (step === undefined || from === null) return;
    event.preventDefault();
    const to = shiftIsoDate(from, step);
    const month = parseIsoDate(to)?.month;
    if (month !== undefined && compareCalendarMonths(month, this.shown) !== 0) this.show(month);
    this.days.querySelector<HTMLElement>(`[data-date="${to}"]`)?.focus();
  }
}

function dateOf(target: EventTarget | null): string | null {
  const day = target instanceof Element ? target.closest<HTMLElement>('[data-date]') : null;
  return day?.dataset.date ?? null;
}

function dayCells(grid: CalendarGrid): HTMLElement[] {
  const cells: HTMLElement[] = [];
  for (let blank = 0; blank < grid.leadingBlanks; blank++) {
    const cell = document.createElement('span');
    cell.className = 'calendar-blank';
    cell.setAttribute('aria-hidden', 'true');
    cells.push(cell);
  }
  for (const day of grid.days) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'calendar-day';
    button.classList.toggle('recorded', day.recorded);
    button.dataset.date = day.date;
    button.setAttribute('aria-label', day.label);
    button.setAttribute('aria-pressed', String(day.selected));
    if (day.today) button.setAttribute('aria-current', 'date');
    button.textContent = String(day.day);
    cells.push(button);
  }
  return cells;
}
