import type { AppContext, MountedPage } from '../app/context';
import type Big from 'big.js';
import { byId, requireById } from '../dom';
import { escapeHtml, formatKilograms, formatNumber, missingValue } from '../formats';
import { backlessPrices } from './backlessBreast.model';
import {
  computeOperation,
  loadColour,
  type OperationFigures,
  type OperationInput,
  type OperationProblem,
} from './monthlyOperation.calc';
import { readOperationInput } from './monthlyOperation.model';
import {
  judgeFigures,
  type ProblemRules,
  markInvalid,
  money,
  percent,
  setFigure,
  showEditMode,
  showErrorLine,
  unreadableMessage,
  type EditModeParts,
} from './pageKit';
import type { OperationStandards, StandardsState } from './standards';
import { wholeChickenPrices } from './wholeChicken.model';

// The monthly operation plan: its own targets and expenses, with purchase and
// sales per kilogram taken unrounded from the two other costing pages.

const pageId = 'system3Content';
const maxExtras = 12;

const editParts: EditModeParts = {
  pageId,
  buttonId: 'projectionEditModeBtn',
  statusId: 'projectionEditModeStatus',
  lockedIds: ['projectionSalaryEnabled', 'projectionPieceEnabled', 'addProjectionExpenseBtn'],
  lockedSelector: '.standard-input, .projection-extra-field input, .projection-extra-remove',
};

type TextField = Exclude<keyof OperationStandards, 'salaryEnabled' | 'pieceEnabled' | 'extras'>;

const textFields: readonly { id: string; key: TextField }[] = [
  { id: 'projectionWholeTargetKg', key: 'wholeTarget' },
  { id: 'projectionBacklessTargetKg', key: 'backlessTarget' },
  { id: 'projectionElectricity', key: 'electricity' },
  { id: 'projectionSupplies', key: 'supplies' },
  { id: 'projectionSalaries', key: 'salaries' },
  { id: 'projectionPieceWorkers', key: 'pieceWorkers' },
  { id: 'projectionPieceRate', key: 'pieceRate' },
];

const colourClasses = ['cost-green', 'cost-yellow', 'cost-orange', 'cost-red', 'cost-dark-red'];

function perKg(value: Big | null): string {
  return value === null ? missingValue : `${formatNumber(value, 2)} TL / kg`;
}

function colourCard(valueElement: Element | null, value: Big | null): void {
  const card = valueElement?.closest('.projection-cost');
  if (!card) return;
  card.classList.remove(...colourClasses);
  const colour = loadColour(value);
  if (colour !== null) card.classList.add(colour);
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

  constructor(private readonly state: StandardsState) {}

  private get standards(): OperationStandards {
    return this.state.values.operation;
  }

  mount(): void {
    for (const field of textFields) {
      const input = requireById(field.id, HTMLInputElement);
      input.addEventListener('input', () => {
        this.state.update('operation', (operation) => (operation[field.key] = input.value));
      });
    }
    for (const [id, key] of [
      ['projectionSalaryEnabled', 'salaryEnabled'],
      ['projectionPieceEnabled', 'pieceEnabled'],
    ] as const) {
      const box = requireById(id, HTMLInputElement);
      box.addEventListener('change', () => {
        this.state.update('operation', (operation) => (operation[key] = box.checked));
      });
    }
    requireById('addProjectionExpenseBtn').addEventListener('click', () => {
      this.addExtra();
    });
    const extras = requireById('projectionExtraExpenses');
    extras.addEventListener('input', (event) => {
      this.onExtraInput(event);
    });
    extras.addEventListener('click', (event) => {
      const button = (event.target as Element | null)?.closest('.projection-extra-remove');
      const id = button?.closest<HTMLElement>('[data-extra-id]')?.dataset.extraId;
      if (id !== undefined) this.removeExtra(id);
    });
    requireById('projectionEditModeBtn').addEventListener('click', () => {
      this.setEditing(!this.editing);
    });

    // Any change on the two other costing pages also moves these figures.
    this.state.subscribe((_values, cause) => {
      if (cause !== 'edit') this.writeInputs();
      this.recompute();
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
    const button = requireById('addProjectionExpenseBtn', HTMLButtonElement);
    const full = this.standards.extras.length >= maxExtras;
    button.disabled = !this.editing || full;
    button.title = full ? `En fazla ${maxExtras} ek gider eklenebilir.` : '';
  }

  private writeInputs(): void {
    const operation = this.standards;
    for (const field of textFields) {
      requireById(field.id, HTMLInputElement).value = operation[field.key];
    }
    requireById('projectionSalaryEnabled', HTMLInputElement).checked = operation.salaryEnabled;
    requireById('projectionPieceEnabled', HTMLInputElement).checked = operation.pieceEnabled;
    this.renderExtras();
  }

  private renderExtras(): void {
    const extras = this.standards.extras;
    requireById('projectionExtraExpenses').innerHTML = extras
      .map((extra, index) => {
        const id = escapeHtml(extra.id);
        const name = extra.name.trim() === '' ? `Ek gider ${index + 1}` : extra.name;
        return `<div class="projection-extra-field" data-extra-id="${id}">
  <button class="projection-extra-remove" type="button" aria-label="${escapeHtml(name)} giderini kaldır" title="Gideri kaldır">×</button>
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
    requireById('projectionExtraCosts').innerHTML = extras
      .map(
        (extra) =>
          `<div class="projection-cost" data-extra-id="${escapeHtml(extra.id)}"><span class="projection-cost-label"></span><strong class="projection-cost-value">—</strong></div>`,
      )
      .join('\n');
    showEditMode(editParts, this.editing);
    this.updateAddButton();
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
    requireById('addProjectionExpenseBtn').focus();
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
    showErrorLine('projectionError', messages);
    this.showFigures(figures?.figures ?? null);
  }

  private showFigures(figures: OperationFigures | null): void {
    const cards: [string, Big | null][] = [
      ['projectionElectricityPerKg', figures?.perKg.electricity ?? null],
      ['projectionSuppliesPerKg', figures?.perKg.supplies ?? null],
      ['projectionSalaryPerKg', figures?.perKg.salary ?? null],
      ['projectionPieceLaborPerKg', figures?.perKg.pieceLabor ?? null],
      ['projectionLaborPerKg', figures?.perKg.labor ?? null],
      ['projectionOverheadPerKg', figures?.perKg.total ?? null],
    ];
    for (const [id, value] of cards) {
      setFigure(id, perKg(value));
      colourCard(byId(id), value);
    }
    for (const card of requireById('projectionExtraCosts').querySelectorAll<HTMLElement>(
      '[data-extra-id]',
    )) {
      const extra = figures?.perKg.extras.find((entry) => entry.id === card.dataset.extraId);
      const index = this.standards.extras.findIndex((entry) => entry.id === card.dataset.extraId);
      const label = card.querySelector('.projection-cost-label');
      if (label) label.textContent = extra?.name ?? `Ek gider ${index + 1}`;
      const value = card.querySelector('.projection-cost-value');
      if (value) value.textContent = perKg(extra?.perKg ?? null);
      colourCard(value, extra?.perKg ?? null);
    }

    setFigure(
      'projectionMonthlyKg',
      figures === null ? missingValue : formatKilograms(figures.totalKg),
    );
    setFigure('projectionPurchaseCost', money(figures?.purchase ?? null));
    setFigure('projectionMonthlyRevenue', money(figures?.sales ?? null));
    setFigure('projectionFixedCosts', money(figures?.expenses ?? null));
    const signed: [string, string, string, Big | null][] = [
      [
        'projectionGrossProfit',
        'projectionGrossProfitCard',
        money(figures?.gross ?? null),
        figures?.gross ?? null,
      ],
      [
        'projectionGrossMarkup',
        'projectionGrossMarkupCard',
        percent(figures?.grossMarkup ?? null),
        figures?.grossMarkup ?? null,
      ],
      [
        'projectionGrossMargin',
        'projectionGrossMarginCard',
        percent(figures?.grossMargin ?? null),
        figures?.grossMargin ?? null,
      ],
      [
        'projectionOperatingProfit',
        'projectionProfitCard',
        money(figures?.operatingProfit ?? null),
        figures?.operatingProfit ?? null,
      ],
      [
        'projectionNetMargin',
        'projectionNetMarginCard',
        percent(figures?.netMargin ?? null),
        figures?.netMargin ?? null,
      ],
    ];
    for (const [id, cardId, text, value] of signed) {
      setFigure(id, text);
      byId(cardId)?.classList.toggle('negative', value?.lt(0) === true);
    }
  }
}

export function mountMonthlyOperationPage(app: AppContext): MountedPage {
  new MonthlyOperationPage(app.standards).mount();
  return {};
}
