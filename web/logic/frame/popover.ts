// Panels that float from a field (the day calendars, the month picker). They are not modal:
// a click outside, Escape (through the frame's Escape rule) or focus moving on closes them.

export interface PopoverParts {
  /** The button that opens and closes the panel; it carries `aria-expanded`. */
  readonly trigger: HTMLElement;
  /** The floating panel; `hidden` while closed. */
  readonly panel: HTMLElement;
  /** The field the panel belongs to, trigger and panel inside: clicks here are not outside. */
  readonly field: HTMLElement;
  /** Draws the panel's content fresh just before it shows. */
  readonly beforeOpen?: () => void;
  /** Where focus goes once the panel shows. */
  readonly focusOnOpen?: () => HTMLElement | null;
}

const popovers = new Set<Popover>();

export class Popover {
  constructor(private readonly parts: PopoverParts) {
    if (popovers.size === 0) wireOutsideClicks();
    popovers.add(this);
    parts.trigger.addEventListener('click', () => {
      this.toggle();
    });
    // Tab out of the panel closes it, as leaving a native picker does; a click on a bare part of
    // the panel moves focus nowhere (no related target) and keeps it open.
    parts.panel.addEventListener('focusout', (event) => {
      const next = event.relatedTarget;
      if (next instanceof Node && !parts.field.contains(next)) this.close({ restoreFocus: false });
    });
  }

  get isOpen(): boolean {
    return !this.parts.panel.hidden;
  }

  open(): void {
    this.parts.beforeOpen?.();
    this.show(true);
    this.parts.focusOnOpen?.()?.focus();
  }

  /**
   * Hides the panel. Focus goes back to the trigger when it was in the field or nowhere, so a
   * keyboard user stays on the control; focus the user put on another control stays there.
   */
  close({ restoreFocus = true }: { restoreFocus?: boolean } = {}): void {
    if (!this.isOpen) return;
    this.show(false);
    if (!restoreFocus) return;
    const active = document.activeElement;
    if (active === null || active === document.body || this.parts.field.contains(active)) {
      this.parts.trigger.focus();
    }
  }

  toggle(): void {
    if (this.isOpen) this.close();
    else this.open();
  }

  /** True when the click lands outside the field; a node a redraw removed counts as inside. */
  isOutside(target: EventTarget | null): boolean {
    return target instanceof Node && target.isConnected && !this.parts.field.contains(target);
  }

  private show(open: boolean): void {
    this.parts.panel.hidden = !open;
    this.parts.trigger.setAttribute('aria-expanded', String(open));
  }
}

function wireOutsideClicks(): void {
  document.addEventListener('click', (event) => {
    for (const popover of popovers) {
      if (popover.isOpen && popover.isOutside(event.target)) popover.close();
    }
  });
}

/** Closes every open panel; the frame's Escape rule calls it. */
export function closePopovers(): void {
  for (const popover of popovers) popover.close();
}
