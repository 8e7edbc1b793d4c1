import type { AppContext, MountedPage } from '../app/context';
import type Big from 'big.js';
import { afterPaint, byId, requireById, writeText } from '../dom';
import { escapeHtml, formatKilograms, formatNumber, missingValue } from '../formats';
import { backlessPrices } from '../plant/backlessBreast.model';
import {
  computeOperation,
  loadColour,
  type LoadColour,
  type OperationFigures,
  type OperationInput,
  type OperationProblem,
} from '../plant/monthlyOperation.calc';
import { readOperationInput } from '../plant/monthlyOperation.model';
import {
  breakEvenPrice,
  judgeFigures,
  type ProblemRules,
  markInvalid,
  money,
  percent,
  showEditMode,
  showErrorLine,
  unreadableMessage,
  type EditModeParts,
} from './pageKit';
import { figureElements, toneOf, writeToned, type FigureView } from '../figureView';
import {
  operationFigureIds,
  operationIds,
  operationSignedCards,
  type OperationFigure,
} from '../plant/monthlyOperation.ids';
import type { OperationStandards, StandardsState } from '../plant/standards';
import { wholeChickenPrices } from '../plant/wholeChicken.model';
import { refreshThousandsHints, watchThousandsHints } from '../thousandsHintNote';

// The monthly operation plan: its own targets and expenses, with purchase and
// sales per kilogram taken unrounded from the two other costing pages.

const ids = operationIds;
const maxExtras = 12;

const editParts: EditModeParts = {
  pageId: ids.page,
  buttonId: ids.editButton,
  statusId: ids.editStatus,
  lockedIds: [ids.salaryEnabled, ids.pieceEnabled, ids.addExpense],
  lockedSelector: '.standard-input, .projection-extra-field input, .projection-extra-remove',
};

type TextField = Exclude<keyof OperationStandards, 'salaryEnabled' | 'pieceEnabled' | 'extras'>;

const textFields: readonly { id: string; key: TextField }[] = (
  [
    'wholeTarget',
    'backlessTarget',
    'electricity',
    'supplies',
    'salaries',
    'pieceWorkers',
    'pieceRate',
  ] as const
).map((key) => ({ id: ids[key], key }));

const colourClasses = ['cost-green', 'cost-yellow', 'cost-orange', 'cost-red', 'cost-dark-red'];

function perKg(value: Big | null): string {
  return value === null ? missingValue : `${formatNumber(value, 2)} TL / kg`;
}

function colourCard(valueElement: Element | null, colour: LoadColour | null): void {
  const card = valueElement?.closest('.projection-cost');
  if (!card) return;
  card.classList.remove(...colourClasses);
  if (colour !== null) card.classList.add(colour);
}

/** A figure as shown; the per-kilogram loads also carry the colour of their band. */
export interface OperationFigureView extends FigureView {
  readonly load?: LoadColour | null;
}

function loadView(value: Big | null): OperationFigureView {
  return { text: perKg(value), load: loadColour(value) };
}

/** The page's figures as shown, "—" while they cannot be formed; below zero reads negative. */
export function operationView(
  figures: OperationFigures | null,
): Record<OperationFigure, OperationFigureView> {
  const signed = (text: string, value: Big | null): OperationFigureView => ({
    text,
    tone: toneOf(value),
  });
  return {
    electricityPerKg: loadView(figures?.perKg.electricity ?? null),
    suppliesPerKg: loadView(figures?.perKg.supplies ?? null),
    salaryPerKg: loadView(figures?.perKg.salary ?? null),
    pieceLaborPerKg: loadView(figures?.perKg.pieceLabor ?? null),
    laborPerKg: loadView(figures?.perKg.labor ?? null),
    overheadPerKg: loadView(figures?.perKg.total ?? null),
    monthlyKg: { text: figures === null ? missingValue : formatKilograms(figures.totalKg) },
    purchase: { text: money(figures?.purchase ?? null) },
    revenue: { text: money(figures?.sales ?? null) },
    expenses: { text: money(figures?.expenses ?? null) },
    gross: signed(money(figures?.gross ?? null), figures?.gross ?? null),
    grossMarkup: signed(percent(figures?.grossMarkup ?? null), figures?.grossMarkup ?? null),
    grossMargin: signed(percent(figures?.grossMargin ?? null), figures?.grossMargin ?? null),
    operatingProfit: signed(
      money(figures?.operatingProfit ?? null),
      figures?.operatingProfit ?? null,
    ),
    netMargin: signed(percent(figures?.netMargin ?? null), figures?.netMargin ?? null),
    wholeBreakEven: { text: breakEvenPrice(figures?.breakEven.whole ?? null) },
    backlessBreakEven: { text: breakEvenPrice(figures?.breakEven.backless ?? null) },
  };
}

/** What the page says about its calculation's problems; the figures stay on screen. */
const problemRules: ProblemRules<OperationProblem, OperationInput, OperationFigures> = {
  totalTargetZero: {
    message:
      'Toplam aylık hedef 0 kg; kilogram başına yük hesaplanamaz. İri piliç veya sırtsız göğüs hedefi girin.',
    withholds: false,
  },
  teamSizeZero: {
    message:
      'Kilo başı işçilik açık ama ekipte çalışan yok: kilo başı çalışan sayısı girin ya da maaşlı işçiliği açın.',
    withholds: false,
  },
  salesUnavailable: {
    message: (input) => {
      const pages = [
        input.wholeSalesPerKg === null ? 'Bütün Piliç' : '',
        input.backlessSalesPerKg === null ? 'Sırtsız Göğüs' : '',
      ].filter(Boolean);
      return `Alış ve satış hesaplanamadı: ${pages.join(' ve ')} sayfasındaki değerler okunamıyor ya da geçersiz.`;
    },
    withholds: false,
  },
};

export class MonthlyOperationPage {
  private editing = false;
  // Every typed value on the costing pages moves these figures, drawn once the value is on screen.
  private readonly recomputeSoon = afterPaint(() => {
    this.recompute();
  });
  // Looked up once: every typed value on the costing pages redraws these.
  private readonly figureElements = figureElements(operationFigureIds);
  private readonly signedCards: Partial<Record<OperationFigure, HTMLElement>> = Object.fromEntries(
    Object.entries(operationSignedCards).map(([name, id]) => [name, requireById(id)]),
  );

  constructor(private readonly state: StandardsState) {}

  private get standards(): OperationStandards {
    return this.state.values.operation;
  }

  mount(): void {
    watchThousandsHints(requireById(ids.page));
    for (const field of textFields) {
      const input = requireById(field.id, HTMLInputElement);
      input.addEventListener('input', () => {
        this.state.update('operation', (operation) => (operation[field.key] = input.value));
      });
    }
    for (const [id, key] of [
      [ids.salaryEnabled, 'salaryEnabled'],
      [ids.pieceEnabled, 'pieceEnabled'],
    ] as const) {
      const box = requireById(id, HTMLInputElement);
      box.addEventListener('change', () => {
        this.state.update('operation', (operation) => (operation[key] = box.checked));
      });
    }
    requireById(ids.addExpense).addEventListener('click', () => {
      this.addExtra();
    });
    const extras = requireById(ids.extraExpenses);
    extras.addEventListener('input', (event) => {
      this.onExtraInput(event);
    });
    extras.addEventListener('click', (event) => {
      const button = (event.target as Element | null)?.closest('.projection-extra-remove');
      const id = button?.closest<HTMLElement>('[data-extra-id]')?.dataset.extraId;
      if (id !== undefined) this.removeExtra(id);
    });
    requireById(ids.editButton).addEventListener('click', () => {
      this.setEditing(!this.editing);
    });

    // Any change on the two other costing pages also moves these figures.
    this.state.subscribe((_values, cause) => {
      if (cause !== 'edit') {
        this.writeInputs();
        this.recompute();
      } else this.recomputeSoon();
    });
    this.writeInputs();
    this.setEditing(false);
    this.recompute();
  }

  private setEditing(editing: boolean): void {
    this.editing = editing;
    showEditMode(editParts, editing);
    this.updateAddButton();
  }

  private updateAddButton(): void {
    const button = requireById(ids.addExpense, HTMLButtonElement);
    const full = this.standards.extras.length >= maxExtras;
    button.disabled = !this.editing || full;
    if (full) button.dataset.tip = `En fazla ${maxExtras} ek gider eklenebilir.`;
    else delete button.dataset.tip;
  }

  private writeInputs(): void {
    const operation = this.standards;
    for (const field of textFields) {
      requireById(field.id, HTMLInputElement).value = operation[field.key];
    }
    requireById(ids.salaryEnabled, HTMLInputElement).checked = operation.salaryEnabled;
    requireById(ids.pieceEnabled, HTMLInputElement).checked = operation.pieceEnabled;
    this.renderExtras();
  }

  private renderExtras(): void {
    const extras = this.standards.extras;
    requireById(ids.extraExpenses).innerHTML = extras
      .map((extra, index) => {
        const id = escapeHtml(extra.id);
        const name = extra.name.trim() === '' ? `Ek gider ${index + 1}` : extra.name;
        return `<div class="projection-extra-field" data-extra-id="${id}">
  <button class="projection-extra-remove" type="button" aria-label="${escapeHtml(name)} giderini kaldır" data-tip="Gideri kaldır">×</button>
  <div class="field">
    <label class="field-label" for="extraName-${id}">Gider adı</label>
    <input id="extraName-${id}" data-extra-field="name" type="text" maxlength="40" autocomplete="off" placeholder="Örn. Kira" value="${escapeHtml(extra.name)}" />
  </div>
  <div class="field">
    <label class="field-label" for="extraAmount-${id}">Aylık tutar</label>
    <span class="input-with-suffix"><input id="extraAmount-${id}" data-extra-field="amount" type="text" inputmode="decimal" autocomplete="off" value="${escapeHtml(extra.amount)}" aria-invalid="false" /><span class="input-suffix">TL</span></span>
  </div>
</div>`;
      })
      .join('\n');
    requireById(ids.extraCosts).innerHTML = extras
      .map(
        (extra) =>
          `<div class="projection-cost" data-extra-id="${escapeHtml(extra.id)}"><span class="projection-cost-label"></span><strong class="projection-cost-value">—</strong></div>`,
      )
      .join('\n');
    showEditMode(editParts, this.editing);
    this.updateAddButton();
    // The amounts were drawn again; writeInputs also ends here, after the plan's own fields.
    refreshThousandsHints(requireById(ids.page));
  }

  private addExtra(): void {
    if (this.standards.extras.length >= maxExtras) return;
    const id = `gider-${Date.now().toString(36)}-${Math.floor(Math.random() * 1296).toString(36)}`;
    this.state.update('operation', (operation) => {
      operation.extras.push({ id, name: '', amount: '0' });
    });
    this.renderExtras();
    this.recompute();
    byId(`extraName-${id}`)?.focus();
  }

  private removeExtra(id: string): void {
    this.state.update('operation', (operation) => {
      operation.extras = operation.extras.filter((extra) => extra.id !== id);
    });
    this.renderExtras();
    this.recompute();
    requireById(ids.addExpense).focus();
  }

  private onExtraInput(event: Event): void {
    const input = event.target;
    if (!(input instanceof HTMLInputElement)) return;
    const id = input.closest<HTMLElement>('[data-extra-id]')?.dataset.extraId;
    const field = input.dataset.extraField;
    if (id === undefined || (field !== 'name' && field !== 'amount')) return;
    this.state.update('operation', (operation) => {
      const extra = operation.extras.find((entry) => entry.id === id);
      if (extra) extra[field] = input.value;
    });
  }

  recompute(): void {
    const whole = wholeChickenPrices(this.state.values.whole);
    const backless = backlessPrices(this.state.values.backless);
    const { input, unreadable } = readOperationInput(this.standards, {
      wholePurchasePerKg: whole.purchasePerKg,
      wholeSalesPerKg: whole.salesPerKg,
      backlessPurchasePerKg: backless.purchasePerKg,
      backlessSalesPerKg: backless.salesPerKg,
    });
    const invalid = new Set(unreadable.map((field) => field.key));
    markInvalid(
      textFields.map((field) => field.id),
      invalid,
    );
    for (const extra of this.standards.extras) {
      byId(`extraAmount-${extra.id}`)?.setAttribute(
        'aria-invalid',
        String(invalid.has(`extra:${extra.id}`)),
      );
    }

    const messages =
      unreadable.length > 0 ? [unreadableMessage(unreadable.map((field) => field.name))] : [];
    const figures =
      input === null ? null : judgeFigures(input, computeOperation(input), problemRules);
    if (figures !== null) messages.push(...figures.messages);
    showErrorLine(ids.error, messages);
    this.showFigures(figures?.figures ?? null);
  }

  private showFigures(figures: OperationFigures | null): void {
    const views = operationView(figures);
    for (const [name, view] of Object.entries(views) as [OperationFigure, OperationFigureView][]) {
      const element = this.figureElements[name];
      writeToned(element, view, this.signedCards[name] ?? element);
      if (view.load !== undefined) colourCard(element, view.load);
    }
    for (const card of requireById(ids.extraCosts).querySelectorAll<HTMLElement>(
      '[data-extra-id]',
    )) {
      const extra = figures?.perKg.extras.find((entry) => entry.id === card.dataset.extraId);
      const index = this.standards.extras.findIndex((entry) => entry.id === card.dataset.extraId);
      const label = card.querySelector('.projection-cost-label');
      if (label) writeText(label, extra?.name ?? `Ek gider ${index + 1}`);
      const value = card.querySelector('.projection-cost-value');
      const view = loadView(extra?.perKg ?? null);
      if (value) writeText(value, view.text);
      colourCard(value, view.load ?? null);
    }
  }
}

export function mountMonthlyOperationPage(app: AppContext): MountedPage {
  new MonthlyOperationPage(app.standards).mount();
  return {};
}
