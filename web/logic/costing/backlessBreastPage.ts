import type { AppContext, MountedPage } from '../app/context';
import type Big from 'big.js';
import { requireById } from '../dom';
import { formatNumber, missingValue, parseDecimalExact } from '../formats';
import {
  computeBackless,
  type BacklessFigures,
  type BacklessInput,
  type BacklessProblem,
} from './backlessBreast.calc';
import { readBacklessInput } from './backlessBreast.model';
import {
  countPieces,
  judgeFigures,
  markInvalid,
  money,
  percent,
  setFigure,
  showHints,
  showEditMode,
  showErrorLine,
  tidyDecimalInput,
  unreadableMessage,
  type EditModeParts,
  type ProblemRules,
} from './pageKit';
import type { BacklessModeKey, BacklessStandards, StandardsState } from './standards';
import type { StandardEditWarning } from './standardWarning';

// The backless breast page: its inputs are the working standards; every change
// recomputes the page.

const pageId = 'system2Content';

/** Every problem the page states, in the order the error line says them; each withholds the figures. */
const problemRules: ProblemRules<BacklessProblem, BacklessInput, BacklessFigures> = {
  weightTooHigh: {
    message: 'Ortalama sırtsız göğüs ağırlığı en fazla 2,000 kg olabilir.',
    fieldId: 'backlessWeight',
    withholds: true,
  },
  weightNotPositive: {
    message: 'Ortalama sırtsız göğüs ağırlığı sıfırdan büyük olmalı.',
    fieldId: 'backlessWeight',
    withholds: true,
  },
  fireOutOfRange: {
    message: 'Fire oranı 0 ile 100 arasında olmalı.',
    fieldId: 'backlessFireRate',
    withholds: true,
  },
};

const editParts: EditModeParts = {
  pageId,
  buttonId: 'backlessEditModeBtn',
  statusId: 'backlessEditModeStatus',
  lockedIds: ['backlessBuyPrice', 'backlessWeight', 'backlessLaborPerKg', 'backlessFireRate'],
};

/** Each input, the standard it edits, and the decimals it is tidied to. */
const fields: readonly {
  id: string;
  decimals: number;
  get: (standards: BacklessStandards) => string;
  set: (standards: BacklessStandards, text: string) => void;
  /** The hint under the field, from the values "Varsayılanlara Dön" goes back to. */
  hint?: { id: string; text: (value: string) => string };
}[] = [
  {
    id: 'backlessBuyPrice',
    decimals: 2,
    get: (b) => b.buyPrice,
    set: (b, t) => (b.buyPrice = t),
    hint: { id: 'backlessBuyPriceHint', text: (value) => `Varsayılan: ${value} TL/kg` },
  },
  {
    id: 'backlessWeight',
    decimals: 3,
    get: (b) => b.weight,
    set: (b, t) => (b.weight = t),
    hint: {
      id: 'backlessWeightHint',
      text: (value) => `En fazla 2,000 kg girilebilir. Varsayılan: ${value} kg.`,
    },
  },
  {
    id: 'backlessFireRate',
    decimals: 2,
    get: (b) => b.fireRates[b.mode],
    set: (b, t) => (b.fireRates[b.mode] = t),
  },
  {
    id: 'backlessSalePrice',
    decimals: 2,
    get: (b) => b.salePrices[b.mode],
    set: (b, t) => (b.salePrices[b.mode] = t),
  },
  {
    id: 'backlessBonePrice',
    decimals: 2,
    get: (b) => b.bonePrice,
    set: (b, t) => (b.bonePrice = t),
  },
  {
    id: 'backlessLaborPerKg',
    decimals: 2,
    get: (b) => b.laborPerKg,
    set: (b, t) => (b.laborPerKg = t),
  },
];

function grams(kilograms: Big): string {
  return `${formatNumber(kilograms.times(1000), 1)} g`;
}

export class BacklessBreastPage {
  private carton = false;
  private editing = false;

  constructor(
    private readonly state: StandardsState,
    private readonly warning: StandardEditWarning,
  ) {}

  private get standards(): BacklessStandards {
    return this.state.values.backless;
  }

  mount(): void {
    for (const field of fields) {
      const input = requireById(field.id, HTMLInputElement);
      input.addEventListener('input', () => {
        this.state.update('backless', (backless) => {
          field.set(backless, input.value);
        });
      });
      input.addEventListener('focusout', () => {
        tidyDecimalInput(input, field.decimals);
      });
    }
    // The fire rate is a standard production value: ask before it changes.
    const fire = requireById('backlessFireRate', HTMLInputElement);
    fire.addEventListener('beforeinput', (event) => {
      if (this.warning.mayEdit) return;
      event.preventDefault();
      const mode =
        this.standards.mode === 'skinOn' ? 'Kemiksiz Derili Göğüs' : 'Kemiksiz Derisiz Göğüs';
      void this.warning
        .ask(
          `${mode} fire oranı (%${fire.value}) bir standart üretim değeridir; günlük kayıtlarda beklenen sırtsız göğüs verimi bu değerden hesaplanır.`,
          fire,
        )
        .then((proceed) => {
          if (proceed) fire.focus();
        });
    });

    requireById('backlessModeSelect', HTMLSelectElement).addEventListener('change', (event) => {
      const value = (event.target as HTMLSelectElement).value as BacklessModeKey;
      this.state.update('backless', (backless) => (backless.mode = value));
      this.writeInputs();
      this.recompute();
    });
    for (const radio of requireById(pageId).querySelectorAll<HTMLInputElement>(
      'input[name="backlessScope"]',
    )) {
      radio.addEventListener('change', () => {
        if (!radio.checked) return;
        this.carton = radio.value === 'carton';
        requireById('backlessCartonFields').hidden = !this.carton;
        requireById(pageId).classList.toggle('batch-mode', this.carton);
        this.recompute();
      });
    }
    for (const id of ['backlessCartonCount', 'backlessItemsPerCarton']) {
      requireById(id).addEventListener('input', () => {
        this.recompute();
      });
    }
    requireById('backlessEditModeBtn').addEventListener('click', () => {
      this.setEditing(!this.editing);
    });

    this.state.subscribe((_values, cause, part) => {
      if (cause !== 'edit') this.writeInputs();
      if (cause !== 'edit' || part === 'backless') this.recompute();
    });
    this.setEditing(false);
    this.writeInputs();
    this.recompute();
  }

  private setEditing(editing: boolean): void {
    this.editing = editing;
    showEditMode(editParts, editing);
    if (!editing) this.warning.endSession();
  }

  /** Shows the working values in the inputs, for the current sale form. */
  private writeInputs(): void {
    const backless = this.standards;
    requireById('backlessModeSelect', HTMLSelectElement).value = backless.mode;
    for (const field of fields) requireById(field.id, HTMLInputElement).value = field.get(backless);
    showHints(fields, this.state.reference.backless);
  }

  recompute(): void {
    const backless = this.standards;
    const pieces = countPieces(this.carton, {
      countId: 'backlessCartonCount',
      perCartonId: 'backlessItemsPerCarton',
      errorId: 'backlessCartonError',
      perCartonDigits: 2,
    });
    const { input, unreadable } = readBacklessInput(backless, pieces ?? 1);
    const invalid = new Set(unreadable.map((field) => field.key));
    const messages =
      unreadable.length > 0 ? [unreadableMessage(unreadable.map((field) => field.name))] : [];

    let figures: BacklessFigures | null = null;
    if (input !== null) {
      const judged = judgeFigures(input, computeBackless(input), problemRules, pieces !== null);
      messages.push(...judged.messages);
      for (const id of judged.invalid) invalid.add(id);
      figures = judged.figures;
    }
    markInvalid(
      fields.map((field) => field.id),
      invalid,
    );
    showErrorLine('backlessError', messages);
    this.showFigures(figures);
  }

  private showFigures(figures: BacklessFigures | null): void {
    const fire = parseDecimalExact(this.standards.fireRates[this.standards.mode]);
    setFigure('backlessFirePercent', fire === null ? missingValue : percent(fire));
    if (figures === null) {
      for (const id of [
        'backlessSold',
        'backlessProductRevenue',
        'backlessBoneWeight',
        'backlessBoneFact',
        'backlessPurchaseFact',
        'backlessSalesFact',
        'backlessLaborAmountFact',
      ]) {
        setFigure(id, missingValue);
      }
      for (const id of [
        'backlessProfitTotalFact',
        'backlessMarkupFact',
        'backlessGrossMarginFact',
        'backlessNetMarginFact',
      ]) {
        setFigure(id, missingValue, null);
      }
      return;
    }
    setFigure('backlessSold', grams(figures.soldKg));
    setFigure('backlessProductRevenue', money(figures.productRevenue));
    setFigure('backlessBoneWeight', grams(figures.boneKg));
    setFigure('backlessBoneFact', money(figures.boneRevenue));
    setFigure('backlessPurchaseFact', money(figures.purchase));
    setFigure('backlessSalesFact', money(figures.sales));
    const rate = parseDecimalExact(this.standards.laborPerKg);
    setFigure(
      'backlessLaborAmountFact',
      `${money(figures.labor)} toplam · ${rate === null ? missingValue : formatNumber(rate, 2)} TL/kg`,
    );
    setFigure('backlessProfitTotalFact', money(figures.profit), figures.profit);
    setFigure('backlessMarkupFact', percent(figures.markupPercent), figures.markupPercent);
    setFigure('backlessGrossMarginFact', percent(figures.marginPercent), figures.marginPercent);
    setFigure('backlessNetMarginFact', percent(figures.netMarginPercent), figures.netMarginPercent);
  }
}

export function mountBacklessBreastPage(app: AppContext): MountedPage {
  new BacklessBreastPage(app.standards, app.standardWarning).mount();
  return {};
}
