import type { AppContext, MountedPage } from '../app/context';
import type Big from 'big.js';
import { afterPaint, requireById } from '../dom';
import { formatNumber, missingValue, parseDecimalExact } from '../formats';
import {
  computeBackless,
  type BacklessFigures,
  type BacklessInput,
  type BacklessProblem,
} from '../plant/backlessBreast.calc';
import { readBacklessInput } from '../plant/backlessBreast.model';
import {
  countPieces,
  judgeFigures,
  markInvalid,
  money,
  percent,
  showFigure,
  showHints,
  profitViews,
  purchaseFields,
  type StandardField,
  wireScope,
  wireStandardFields,
  showEditMode,
  showErrorLine,
  unreadableMessage,
  type EditModeParts,
  type ProblemRules,
} from './pageKit';
import { type FigureView } from '../figureView';
import type { BacklessModeKey, BacklessStandards, StandardsState } from '../plant/standards';
import type { StandardEditWarning } from './standardWarning';
import { backlessFigureIds, backlessIds, type BacklessFigure } from '../plant/backlessBreast.ids';
import { refreshThousandsHints, watchThousandsHints } from '../thousandsHintNote';

// The backless breast page: its inputs are the working standards; every change
// recomputes the page.

const pageId = backlessIds.page;

/** Every problem the page states, in the order the error line says them; each withholds the figures. */
const problemRules: ProblemRules<BacklessProblem, BacklessInput, BacklessFigures> = {
  weightTooHigh: {
    message: 'Ortalama sırtsız göğüs ağırlığı en fazla 2,000 kg olabilir.',
    fieldId: backlessIds.weight,
    withholds: true,
  },
  weightNotPositive: {
    message: 'Ortalama sırtsız göğüs ağırlığı sıfırdan büyük olmalı.',
    fieldId: backlessIds.weight,
    withholds: true,
  },
  lossOutOfRange: {
    message: 'Fire oranı 0 ile 100 arasında olmalı.',
    fieldId: backlessIds.lossRate,
    withholds: true,
  },
};

const editParts: EditModeParts = {
  pageId,
  buttonId: backlessIds.editButton,
  statusId: backlessIds.editStatus,
  lockedIds: [
    backlessIds.buyPrice,
    backlessIds.weight,
    backlessIds.laborPerKg,
    backlessIds.lossRate,
  ],
};

/** Each input, the standard it edits, and the decimals it is tidied to. */
const fields: readonly StandardField<BacklessStandards>[] = [
  ...purchaseFields<BacklessStandards>(backlessIds, '2,000'),
  {
    id: backlessIds.lossRate,
    decimals: 2,
    get: (b) => b.fireRates[b.mode],
    set: (b, t) => (b.fireRates[b.mode] = t),
  },
  {
    id: backlessIds.salePrice,
    decimals: 2,
    get: (b) => b.salePrices[b.mode],
    set: (b, t) => (b.salePrices[b.mode] = t),
  },
  {
    id: backlessIds.bonePrice,
    decimals: 2,
    get: (b) => b.bonePrice,
    set: (b, t) => (b.bonePrice = t),
  },
  {
    id: backlessIds.laborPerKg,
    decimals: 2,
    get: (b) => b.laborPerKg,
    set: (b, t) => (b.laborPerKg = t),
  },
];

function grams(kilograms: Big): string {
  return `${formatNumber(kilograms.times(1000), 1)} g`;
}

/** The page's figures as shown; the loss rate shows even while the figures cannot be formed. */
export function backlessView(
  figures: BacklessFigures | null,
  lossRate: Big | null,
  laborRate: Big | null,
): Record<BacklessFigure, FigureView> {
  const loss: FigureView = { text: lossRate === null ? missingValue : percent(lossRate) };
  if (figures === null) {
    const missing: FigureView = { text: missingValue };
    const neutral: FigureView = { text: missingValue, tone: 'neutral' };
    return {
      lossPercent: loss,
      sold: missing,
      productRevenue: missing,
      boneWeight: missing,
      boneRevenue: missing,
      purchase: missing,
      sales: missing,
      laborAmount: missing,
      profit: neutral,
      markup: neutral,
      margin: neutral,
      netMargin: neutral,
      breakEven: missing,
    };
  }
  return {
    lossPercent: loss,
    sold: { text: grams(figures.soldKg) },
    productRevenue: { text: money(figures.productRevenue) },
    boneWeight: { text: grams(figures.boneKg) },
    boneRevenue: { text: money(figures.boneRevenue) },
    ...profitViews(figures, laborRate),
  };
}

export class BacklessBreastPage {
  private carton = false;
  private editing = false;
  // A typed character's figures, drawn once the character itself is on screen.
  private readonly recomputeSoon = afterPaint(() => {
    this.recompute();
  });

  constructor(
    private readonly state: StandardsState,
    private readonly warning: StandardEditWarning,
  ) {}

  private get standards(): BacklessStandards {
    return this.state.values.backless;
  }

  mount(): void {
    watchThousandsHints(requireById(pageId));
    wireStandardFields(fields, (field, text) => {
      this.state.update('backless', (backless) => {
        field.set(backless, text);
      });
    });
    // The loss rate is a standard production value: ask before it changes.
    const lossField = requireById(backlessIds.lossRate, HTMLInputElement);
    lossField.addEventListener('beforeinput', (event) => {
      if (this.warning.mayEdit) return;
      event.preventDefault();
      const mode =
        this.standards.mode === 'skinOn' ? 'Kemiksiz Derili Göğüs' : 'Kemiksiz Derisiz Göğüs';
      void this.warning
        .ask(
          `${mode} fire oranı (%${lossField.value}) bir standart üretim değeridir; günlük kayıtlarda beklenen sırtsız göğüs verimi bu değerden hesaplanır.`,
          lossField,
        )
        .then((proceed) => {
          if (proceed) lossField.focus();
        });
    });

    requireById(backlessIds.modeSelect, HTMLSelectElement).addEventListener('change', (event) => {
      const value = (event.target as HTMLSelectElement).value as BacklessModeKey;
      this.state.update('backless', (backless) => (backless.mode = value));
      this.writeInputs();
      this.recompute();
    });
    wireScope(
      {
        pageId,
        name: 'backlessScope',
        cartonFieldsId: backlessIds.cartonFields,
        countId: backlessIds.cartonCount,
        perCartonId: backlessIds.perCarton,
      },
      (carton) => {
        this.carton = carton;
        this.recomputeSoon();
      },
    );
    requireById(backlessIds.editButton).addEventListener('click', () => {
      this.setEditing(!this.editing);
    });

    this.state.subscribe((_values, cause, part) => {
      if (cause !== 'edit') {
        this.writeInputs();
        this.recompute();
      } else if (part === 'backless') this.recomputeSoon();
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
    requireById(backlessIds.modeSelect, HTMLSelectElement).value = backless.mode;
    for (const field of fields) requireById(field.id, HTMLInputElement).value = field.get(backless);
    showHints(fields, this.state.reference.backless);
    refreshThousandsHints(requireById(pageId));
  }

  recompute(): void {
    const backless = this.standards;
    const pieces = countPieces(this.carton, {
      countId: backlessIds.cartonCount,
      perCartonId: backlessIds.perCarton,
      errorId: backlessIds.cartonError,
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
    showErrorLine(backlessIds.error, messages);
    this.showFigures(figures);
  }

  private showFigures(figures: BacklessFigures | null): void {
    const view = backlessView(
      figures,
      parseDecimalExact(this.standards.fireRates[this.standards.mode]),
      parseDecimalExact(this.standards.laborPerKg),
    );
    for (const [figure, id] of Object.entries(backlessFigureIds)) {
      showFigure(id, view[figure as BacklessFigure]);
    }
  }
}

export function mountBacklessBreastPage(app: AppContext): MountedPage {
  new BacklessBreastPage(app.standards, app.standardWarning).mount();
  return {};
}
