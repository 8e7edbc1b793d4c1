import type Big from 'big.js';
import { byId, requireById } from '../dom';
import {
  formatInputDecimal,
  formatMoney,
  formatNumber,
  missingValue,
  parseDecimalExact,
} from '../formats';

// Pieces the three costing pages share: figures, tidy inputs, carton counts,
// edit mode and the error line.

export function money(value: Big | null): string {
  return value === null ? missingValue : formatMoney(value);
}

/** Percent with two decimals straight after the number: "40,65%". */
export function percent(value: Big | null): string {
  return value === null ? missingValue : `${formatNumber(value, 2)}%`;
}

/**
 * Writes a figure; with `status` given, the element is marked `status-positive`
 * when above zero and `status-danger` when below.
 */
export function setFigure(id: string, text: string, status?: Big | null): void {
  const element = byId(id);
  if (element === null) return;
  element.textContent = text;
  if (status !== undefined) {
    element.classList.toggle('status-positive', status?.gt(0) === true);
    element.classList.toggle('status-danger', status?.lt(0) === true);
  }
}

/** Once the user leaves a readable decimal field, it shows its usual number of decimals. */
export function tidyDecimalInput(input: HTMLInputElement, decimals: number): void {
  const value = parseDecimalExact(input.value);
  if (value === null) return;
  const tidy = formatInputDecimal(value, decimals);
  if (tidy === input.value) return;
  input.value = tidy;
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

export interface CartonFields {
  countId: string;
  perCartonId: string;
  errorId: string;
  /** Most digits the per-carton field takes. */
  perCartonDigits: number;
}

/**
 * Number of pieces: 1 for one piece, else cartons × pieces per carton; null
 * while a carton field is not a positive whole number (which is then marked).
 */
export function countPieces(carton: boolean, fields: CartonFields): number | null {
  const error = requireById(fields.errorId);
  const ids = [fields.countId, fields.perCartonId];
  if (!carton) {
    error.hidden = true;
    for (const id of ids) requireById(id).setAttribute('aria-invalid', 'false');
    return 1;
  }
  const read = (id: string, digits: number): number | null => {
    const text = requireById(id, HTMLInputElement).value.trim();
    const valid = new RegExp(`^\\d{1,${digits}}$`).test(text) && Number(text) > 0;
    requireById(id).setAttribute('aria-invalid', String(!valid));
    return valid ? Number(text) : null;
  };
  const cartons = read(fields.countId, 4);
  const perCarton = read(fields.perCartonId, fields.perCartonDigits);
  const valid = cartons !== null && perCarton !== null;
  error.hidden = valid;
  return valid ? cartons * perCarton : null;
}

export interface EditModeParts {
  pageId: string;
  buttonId: string;
  statusId: string;
  /** Inputs and buttons only edit mode unlocks. */
  lockedIds: readonly string[];
  /** Further locked controls, found by selector inside the page. */
  lockedSelector?: string;
}

/** Shows edit mode on a page: pressed button, `editing-recipes` panels, unlocked fields. */
export function showEditMode(parts: EditModeParts, editing: boolean): void {
  const page = requireById(parts.pageId);
  requireById(parts.buttonId).setAttribute('aria-pressed', String(editing));
  for (const panel of page.querySelectorAll('.panel')) {
    panel.classList.toggle('editing-recipes', editing);
  }
  requireById(parts.statusId).hidden = !editing;
  for (const id of parts.lockedIds) {
    const element = byId(id);
    if (element instanceof HTMLInputElement || element instanceof HTMLButtonElement) {
      element.disabled = !editing;
    }
  }
  if (parts.lockedSelector !== undefined) {
    for (const element of page.querySelectorAll<HTMLInputElement | HTMLButtonElement>(
      parts.lockedSelector,
    )) {
      element.disabled = !editing;
    }
  }
}

/** Marks the named inputs invalid and the rest of `ids` valid. */
export function markInvalid(ids: readonly string[], invalid: ReadonlySet<string>): void {
  for (const id of ids) byId(id)?.setAttribute('aria-invalid', String(invalid.has(id)));
}

/** Fills a page's error line, or hides it when there is nothing to say. */
export function showErrorLine(id: string, messages: readonly string[]): void {
  const line = requireById(id);
  line.textContent = messages.join(' ');
  line.classList.toggle('show', messages.length > 0);
}

export function unreadableMessage(names: readonly string[]): string {
  return `Okunamayan değer: ${names.join(', ')}. Sayıları 12,50 biçiminde, yalnızca rakam ve virgülle yazın.`;
}
