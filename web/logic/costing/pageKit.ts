import Big from 'big.js';
import type { ProfitFigures } from '../plant/profit';
import { toneOf, type FigureView } from '../figureView';
import { byId, keepingFocusInPlace, requireById, setTextById, writeText } from '../dom';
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
 * A break-even purchase price, cut (not rounded) to the kuruş: buying at the price shown never
 * leaves a loss.
 */
export function breakEvenPrice(value: Big | null): string {
  return value === null ? missingValue : `${formatNumber(value.round(2, Big.roundDown), 2)} TL/kg`;
}

/** Writes a figure; a tone becomes the class `status-positive` or `status-danger`. */
export function showFigure(id: string, view: FigureView): void {
  const element = byId(id);
  if (element === null) return;
  writeText(element, view.text);
  if (view.tone !== undefined) {
    element.classList.toggle('status-positive', view.tone === 'positive');
    element.classList.toggle('status-danger', view.tone === 'negative');
  }
}

/** Writes a figure; with `status` given, the figure takes the tone of that value. */
export function setFigure(id: string, text: string, status?: Big | null): void {
  showFigure(id, status === undefined ? { text } : { text, tone: toneOf(status) });
}

/** What a page says and does about one of its calculation's problems. */
export interface ProblemRule<Input, Figures> {
  readonly message: string | ((input: Input, figures: Figures) => string);
  /** The input marked invalid while the problem stands. */
  readonly fieldId?: string;
  /** Whether the figures show "—" while the problem stands. */
  readonly withholds: boolean;
}

/** The page's rules, in the order their messages are shown; a problem without one is shown elsewhere. */
export type ProblemRules<Problem extends string, Input, Figures> = Readonly<
  Partial<Record<Problem, ProblemRule<Input, Figures>>>
>;

export interface Judgement<Figures> {
  /** Null while a problem withholds the figures, or when the page cannot use them. */
  readonly figures: Figures | null;
  readonly messages: string[];
  readonly invalid: Set<string>;
}

/**
 * Reads a calculation's problems through the page's rules. A message about figures that are
 * withheld anyway is left out, so the user only reads what to fix first.
 */
export function judgeFigures<
  Problem extends string,
  Input,
  Figures extends { problems: readonly Problem[] },
>(
  input: Input,
  figures: Figures,
  rules: ProblemRules<Problem, Input, Figures>,
  usable = true,
): Judgement<Figures> {
  const standing = (Object.keys(rules) as Problem[]).flatMap((problem) => {
    const rule = rules[problem];
    return rule !== undefined && figures.problems.includes(problem) ? [rule] : [];
  });
  const withheld = !usable || standing.some((rule) => rule.withholds);
  const shown = standing.filter((rule) => rule.withholds || !withheld);
  return {
    figures: withheld ? null : figures,
    messages: shown.map((rule) =>
      typeof rule.message === 'string' ? rule.message : rule.message(input, figures),
    ),
    invalid: new Set(shown.flatMap((rule) => (rule.fieldId === undefined ? [] : [rule.fieldId]))),
  };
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

export interface ScopeParts {
  pageId: string;
  /** Name of the two radio buttons. */
  name: string;
  cartonFieldsId: string;
  countId: string;
  perCartonId: string;
}

/**
 * Wires the "Hesaplama miktarı" choice: the carton fields show for cartons, the page takes its
 * batch look, and `changed` runs with the choice and on every typed carton count.
 */
export function wireScope(parts: ScopeParts, changed: (carton: boolean) => void): void {
  const page = requireById(parts.pageId);
  let carton = false;
  for (const radio of page.querySelectorAll<HTMLInputElement>(`input[name="${parts.name}"]`)) {
    radio.addEventListener('change', () => {
      if (!radio.checked) return;
      carton = radio.value === 'carton';
      requireById(parts.cartonFieldsId).hidden = !carton;
      page.classList.toggle('batch-mode', carton);
      changed(carton);
    });
  }
  for (const id of [parts.countId, parts.perCartonId]) {
    requireById(id).addEventListener('input', () => {
      changed(carton);
    });
  }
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

/**
 * Fills a page's error line, or hides it when there is nothing to say. The line stands above the
 * fields: the one being typed in keeps its place on screen when the line comes, goes or grows.
 */
export function showErrorLine(id: string, messages: readonly string[]): void {
  const line = requireById(id);
  const text = messages.join(' ');
  const shown = messages.length > 0;
  if (line.textContent === text && line.classList.contains('show') === shown) return;
  keepingFocusInPlace(() => {
    line.textContent = text;
    line.classList.toggle('show', shown);
  });
}

export function unreadableMessage(names: readonly string[]): string {
  return `Okunamayan değer: ${names.join(', ')}. Sayıları 12,50 biçiminde, yalnızca rakam ve virgülle yazın.`;
}

/** A standard input's hint, written from the value "Varsayılanlara Dön" goes back to. */
export interface HintedField<Standards> {
  decimals: number;
  get: (standards: Standards) => string;
  hint?: { id: string; text: (value: string) => string };
}

/** Writes the hints of `fields` from the reference values, in each field's usual decimals. */
export function showHints<Standards>(
  fields: readonly HintedField<Standards>[],
  reference: Standards,
): void {
  for (const field of fields) {
    if (field.hint === undefined) continue;
    const text = field.get(reference);
    const value = parseDecimalExact(text);
    setTextById(
      field.hint.id,
      field.hint.text(value === null ? text : formatInputDecimal(value, field.decimals)),
    );
  }
}

/** A standard input of a costing page: the value it edits and how it is tidied and hinted. */
export interface StandardField<Standards> extends HintedField<Standards> {
  id: string;
  set: (standards: Standards, text: string) => void;
}

/** The purchase panel's two fields: the price per kilogram and the average weight with its limit. */
export function purchaseFields<Standards extends { buyPrice: string; weight: string }>(
  ids: { buyPrice: string; buyPriceHint: string; weight: string; weightHint: string },
  maxWeightText: string,
): StandardField<Standards>[] {
  return [
    {
      id: ids.buyPrice,
      decimals: 2,
      get: (standards) => standards.buyPrice,
      set: (standards, text) => (standards.buyPrice = text),
      hint: { id: ids.buyPriceHint, text: (value) => `Varsayılan: ${value} TL/kg` },
    },
    {
      id: ids.weight,
      decimals: 3,
      get: (standards) => standards.weight,
      set: (standards, text) => (standards.weight = text),
      hint: {
        id: ids.weightHint,
        text: (value) => `En fazla ${maxWeightText} kg girilebilir. Varsayılan: ${value} kg.`,
      },
    },
  ];
}

/** The purchase, sales, labour and profit figures both product pages show, as views. */
export function profitViews(
  figures: ProfitFigures,
  laborRate: Big | null,
): Record<
  'purchase' | 'sales' | 'laborAmount' | 'profit' | 'markup' | 'margin' | 'netMargin' | 'breakEven',
  FigureView
> {
  const rate = laborRate === null ? missingValue : formatNumber(laborRate, 2);
  return {
    purchase: { text: money(figures.purchase) },
    sales: { text: money(figures.sales) },
    laborAmount: { text: `${money(figures.labor)} toplam · ${rate} TL/kg` },
    profit: { text: money(figures.profit), tone: toneOf(figures.profit) },
    markup: { text: percent(figures.markupPercent), tone: toneOf(figures.markupPercent) },
    margin: { text: percent(figures.marginPercent), tone: toneOf(figures.marginPercent) },
    netMargin: { text: percent(figures.netMarginPercent), tone: toneOf(figures.netMarginPercent) },
    breakEven: { text: breakEvenPrice(figures.breakEvenPerKg) },
  };
}

/** Each typed character goes to `edit`; leaving a field tidies it to its usual decimals. */
export function wireStandardFields<Standards>(
  fields: readonly StandardField<Standards>[],
  edit: (field: StandardField<Standards>, text: string) => void,
): void {
  for (const field of fields) {
    const input = requireById(field.id, HTMLInputElement);
    input.addEventListener('input', () => {
      edit(field, input.value);
    });
    input.addEventListener('focusout', () => {
      tidyDecimalInput(input, field.decimals);
    });
  }
}
