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

/** Sets the text of the element with this id; does nothing when the element is missing. */
export function setTextById(id: string, text: string): void {
  const element = byId(id);
  if (element !== null) element.textContent = text;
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
