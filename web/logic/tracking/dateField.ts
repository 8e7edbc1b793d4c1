/**
 * A date the user types or picks as dd.mm.yyyy, whatever the engine and the system's locale. A
 * hidden input holds it as yyyy-mm-dd, empty while the text names no date, and reports each
 * change with `input` and `change` as a native date field would.
 */
import { requireById } from '../dom';
import {
  localCalendarMonth,
  localIsoDate,
  parseIsoDate,
  shortNumericDate,
  type CalendarMonth,
} from './calendarGrid';
import { DayCalendar } from './dayCalendar';
import { parseTypedDate } from './typedDate';

export interface DateFieldIds {
  /** The hidden input holding yyyy-mm-dd. */
  readonly value: string;
  /** The text input the user types into. */
  readonly text: string;
  /** The button that opens the calendar. */
  readonly button: string;
  /** The pop-up calendar (see `dayCalendarMarkup`). */
  readonly calendar: string;
}

function todayDate(): string {
  return localIsoDate(new Date());
}

function todayMonth(): CalendarMonth {
  return localCalendarMonth(new Date());
}

function monthOf(date: string): CalendarMonth | null {
  return parseIsoDate(date)?.month ?? null;
}

export class DateField {
  private readonly value: HTMLInputElement;
  private readonly text: HTMLInputElement;

  constructor(ids: DateFieldIds) {
    this.value = requireById(ids.value, HTMLInputElement);
    this.text = requireById(ids.text, HTMLInputElement);
    const button = requireById(ids.button);

    new DayCalendar({
      id: ids.calendar,
      trigger: button,
      field: button.closest<HTMLElement>('.field') ?? button,
      initialMonth: monthOf(this.value.value) ?? todayMonth(),
      todayMonth,
      // Opening shows the chosen day's month; with no readable date, this month.
      monthOnOpen: () => monthOf(this.value.value) ?? todayMonth(),
      selectedDate: () => this.value.value,
      today: todayDate,
      onPick: (date) => {
        this.setValue(date);
        this.showValue();
      },
    });

    this.text.addEventListener('input', () => {
      this.read(false);
    });
    this.text.addEventListener('change', () => {
      this.read(true);
    });
  }

  /** Shows the hidden value as dd.mm.yyyy; for when the page has set the value itself. */
  showValue(): void {
    this.text.value = shortNumericDate(this.value.value);
    this.text.setAttribute('aria-invalid', 'false');
  }

  // While the user types, an unfinished date is no error yet; leaving the field settles it and
  // writes a readable date in the one form the page shows.
  private read(settle: boolean): void {
    const typed = this.text.value.trim();
    const date = parseTypedDate(typed);
    this.setValue(date ?? '');
    if (date !== null || typed === '') this.text.setAttribute('aria-invalid', 'false');
    else if (settle) this.text.setAttribute('aria-invalid', 'true');
    if (settle && date !== null) this.text.value = shortNumericDate(date);
  }

  private setValue(date: string): void {
    if (this.value.value === date) return;
    this.value.value = date;
    for (const type of ['input', 'change']) {
      this.value.dispatchEvent(new Event(type, { bubbles: true }));
    }
  }
}
