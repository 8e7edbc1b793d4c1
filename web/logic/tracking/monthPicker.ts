/**
 * A month chosen from a pop-up year of twelve months, shown as "Ekim 2025" whatever the engine
 * and the system's locale. A hidden input holds it as yyyy-mm, bounded by its `min` and `max`
 * attributes, and reports a choice with `change` as a native month field would.
 */
import { requireById } from '../dom';
import { Popover } from '../frame/popover';
import { monthPickerYear, monthRange, monthValueLabel, openingYear } from './monthPickerGrid';

export interface MonthPickerIds {
  /** The hidden input holding yyyy-mm. */
  readonly value: string;
  /** The button that opens the picker. */
  readonly button: string;
  /** The button's text showing the month. */
  readonly text: string;
  /** The pop-up; its parts are `<id>Prev`, `<id>Year`, `<id>Next`, `<id>Months`. */
  readonly picker: string;
}

export class MonthPicker {
  private readonly value: HTMLInputElement;
  private readonly text: HTMLElement;
  private readonly months: HTMLElement;
  private readonly back: HTMLButtonElement;
  private readonly forward: HTMLButtonElement;
  private readonly yearTitle: HTMLElement;
  private readonly popover: Popover;
  private year: number;

  constructor(ids: MonthPickerIds) {
    this.value = requireById(ids.value, HTMLInputElement);
    this.text = requireById(ids.text);
    this.months = requireById(`${ids.picker}Months`);
    this.back = requireById(`${ids.picker}Prev`, HTMLButtonElement);
    this.forward = requireById(`${ids.picker}Next`, HTMLButtonElement);
    this.yearTitle = requireById(`${ids.picker}Year`);
    this.year = openingYear(this.value.value, this.range(), new Date().getFullYear());
    const button = requireById(ids.button);

    this.popover = new Popover({
      trigger: button,
      panel: requireById(ids.picker),
      field: button.closest<HTMLElement>('.field') ?? button,
      beforeOpen: () => {
        this.year = openingYear(this.value.value, this.range(), this.year);
        this.draw();
      },
      focusOnOpen: () => this.monthToFocus(),
    });

    this.back.addEventListener('click', () => {
      this.moveYear(this.back, -1);
    });
    this.forward.addEventListener('click', () => {
      this.moveYear(this.forward, 1);
    });
    this.months.addEventListener('click', (event) => {
      const choice =
        event.target instanceof Element ? event.target.closest('button[data-month]') : null;
      if (!(choice instanceof HTMLButtonElement) || choice.disabled) return;
      this.value.value = choice.dataset.month ?? '';
      this.value.dispatchEvent(new Event('change', { bubbles: true }));
      this.popover.close();
    });
  }

  /** Shows the hidden value on the button; for when the page has set the value itself. */
  showValue(): void {
    this.text.textContent = monthValueLabel(this.value.value);
  }

  // Read each time, so the field's attributes stay the one place that sets the range.
  private range(): ReturnType<typeof monthRange> {
    return monthRange(this.value.getAttribute('min'), this.value.getAttribute('max'));
  }

  private moveYear(arrow: HTMLButtonElement, delta: number): void {
    this.year += delta;
    this.draw();
    // An arrow that has just reached the end of the range can no longer hold focus.
    if (!arrow.disabled) return;
    const other = arrow === this.back ? this.forward : this.back;
    (other.disabled ? this.monthToFocus() : other)?.focus();
  }

  private draw(): void {
    const shown = monthPickerYear(this.year, this.value.value, this.range());
    this.yearTitle.textContent = shown.title;
    this.back.disabled = !shown.canGoBack;
    this.forward.disabled = !shown.canGoForward;
    this.months.replaceChildren(
      ...shown.months.map((month) => {
        const button = document.createElement('button');
        button.type = 'button';
        button.className = 'month-picker-month';
        button.dataset.month = month.value;
        button.disabled = month.disabled;
        button.setAttribute('aria-label', month.label);
        button.setAttribute('aria-pressed', String(month.selected));
        button.textContent = month.short;
        return button;
      }),
    );
  }

  // The chosen month when it can be chosen, otherwise the first month that can.
  private monthToFocus(): HTMLElement | null {
    return (
      this.months.querySelector<HTMLElement>('[aria-pressed="true"]:enabled') ??
      this.months.querySelector<HTMLElement>('button:enabled')
    );
  }
}
