/** The element with this id, or null; for parts of the page that may be absent. */
export function byId(id: string): HTMLElement | null {
  return document.getElementById(id);
}

/** The element with this id; throws when the markup lacks it, which is a build fault. */
export function requireById(id: string): HTMLElement;
export function requireById<E extends HTMLElement>(id: string, kind: new () => E): E;
export function requireById(id: string, kind: new () => HTMLElement = HTMLElement): HTMLElement {
  const element = document.getElementById(id);
  if (!(element instanceof kind)) {
    throw new Error(`Required element not found: #${id}`);
  }
  return element;
}

/** Sets an element's text; the same text is left alone, so an unchanged figure costs no layout. */
export function writeText(element: Element, text: string): void {
  if (element.textContent !== text) element.textContent = text;
}

/** Sets the text of the element with this id; does nothing when the element is missing. */
export function setTextById(id: string, text: string): void {
  const element = byId(id);
  if (element !== null) writeText(element, text);
}

/** Sets an input's value (as text); does nothing when the element is missing or not a field. */
export function setValueById(id: string, value: string | number): void {
  const element = byId(id);
  if (
    element instanceof HTMLInputElement ||
    element instanceof HTMLTextAreaElement ||
    element instanceof HTMLSelectElement
  ) {
    element.value = String(value);
  }
}

/**
 * Where Tab should go when focus must wrap: the index of the element to focus, or null when
 * the browser's own move stays inside. `current` is -1 when focus is outside the list.
 */
export function wrapFocusIndex(current: number, count: number, backwards: boolean): number | null {
  if (count === 0) return null;
  if (current < 0) return backwards ? count - 1 : 0;
  if (!backwards && current === count - 1) return 0;
  if (backwards && current === 0) return count - 1;
  return null;
}

/** Keeps Tab and Shift+Tab among `focusables`, wrapping at both ends; true when it moved focus. */
/**
 * Tab or Shift+Tab. WebKitGTK names Shift+Tab "Unidentified" (its key is ISO_Left_Tab), so the
 * physical key counts as well.
 */
export function isTabKey(event: Pick<KeyboardEvent, 'key' | 'code'>): boolean {
  return event.key === 'Tab' || event.code === 'Tab';
}

export function keepTabInside(
  event: KeyboardEvent,
  container: Element,
  focusables: readonly HTMLElement[],
): boolean {
  const active = document.activeElement;
  const index = focusables.findIndex((element) => element === active);
  // On something inside that is not listed (a scrolling text), the browser's move stays inside.
  if (index === -1 && active !== null && container.contains(active)) return false;
  const target = focusables[wrapFocusIndex(index, focusables.length, event.shiftKey) ?? -1];
  if (target === undefined) return false;
  event.preventDefault();
  target.focus();
  return true;
}

/**
 * A task that runs once soon after the next frame is painted, however often it is asked for
 * before then: a keystroke's own echo reaches the screen first, and the figures it moves follow a
 * frame later. A page that paints nothing (hidden) still gets it within a tenth of a second.
 */
export function afterPaint(task: () => void): () => void {
  let pending = false;
  return () => {
    if (pending) return;
    pending = true;
    let fallback = 0;
    const run = (): void => {
      if (!pending) return;
      pending = false;
      window.clearTimeout(fallback);
      task();
    };
    requestAnimationFrame(() => window.setTimeout(run, 0));
    fallback = window.setTimeout(run, 100);
  };
}

/** The box that scrolls `element` into view: its nearest scrolling ancestor, else the page. */
function scrollerOf(element: Element): Element | null {
  for (let box = element.parentElement; box !== null; box = box.parentElement) {
    const overflow = getComputedStyle(box).overflowY;
    if ((overflow === 'auto' || overflow === 'scroll') && box.scrollHeight > box.clientHeight) {
      return box;
    }
  }
  return document.scrollingElement;
}

/**
 * Runs `change` so that the field being typed in stays where it was on screen: a line that appears
 * or goes above it scrolls the page by as much, instead of moving the field under the user's eyes.
 */
export function keepingFocusInPlace(change: () => void): void {
  const focused = document.activeElement;
  if (!(focused instanceof HTMLElement) || focused === document.body) {
    change();
    return;
  }
  const before = focused.getBoundingClientRect().top;
  change();
  const moved = focused.getBoundingClientRect().top - before;
  if (moved !== 0) scrollerOf(focused)?.scrollBy(0, moved);
}
