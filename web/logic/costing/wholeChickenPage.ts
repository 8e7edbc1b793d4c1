import type Big from 'big.js';
import type { AppContext, MountedPage } from '../app/context';
import { afterPaint, requireById } from '../dom';
import { formatNumber, missingValue, parseDecimalExact } from '../formats';
import type { FamilyId } from '../plant/catalogue';
import {
  countPieces,
  judgeFigures,
  markInvalid,
  money,
  percent,
  showEditMode,
  showErrorLine,
  showFigure,
  showHints,
  tidyDecimalInput,
  unreadableMessage,
  profitViews,
  purchaseFields,
  type StandardField,
  wireScope,
  wireStandardFields,
  type ProblemRules,
} from './pageKit';
import { type FigureView } from '../figureView';
import { ScenarioCompareDialog } from './scenarioCompareDialog';
import { ScenarioPanel } from './scenarioPanel';
import { scenarioStore } from './scenarioStore';
import type { StandardsState, WholeChickenStandards } from '../plant/standards';
import type { StandardEditWarning } from './standardWarning';
import {
  computeWholeChicken,
  type WholeChickenFigures,
  type WholeChickenInput,
  type WholeChickenProblem,
} from '../plant/wholeChicken.calc';
import { readWholeChickenInput } from '../plant/wholeChicken.model';
import { refreshThousandsHints, watchThousandsHints } from '../thousandsHintNote';
import { wholeFigureIds, wholeIds, type WholeFigure } from '../plant/wholeChicken.ids';
import { productTableMarkup } from './wholeChicken.template';

// The whole chicken page: its inputs are the working standards; a change reads them, computes,
// turns the figures into a view and writes what changed.

/** The standard inputs outside the product table, with the decimals they are tidied to. */
const standardFields: readonly StandardField<WholeChickenStandards>[] = [
  ...purchaseFields<WholeChickenStandards>(wholeIds, '3,500'),
  {
    id: wholeIds.laborPerKg,
    decimals: 2,
    get: (whole) => whole.laborPerKg,
    set: (whole, text) => (whole.laborPerKg = text),
  },
];

const tableDecimals = { price: 2, bonePrice: 2 } as const;

function grams(value: Big): string {
  return `${formatNumber(value, 0)} g`;
}

/** Every problem the page states, in the order the error line says them. */
const problemRules: ProblemRules<WholeChickenProblem, WholeChickenInput, WholeChickenFigures> = {
  weightTooHigh: {
    message: 'Ortalama piliç ağırlığı en fazla 3,500 kg olabilir.',
    fieldId: wholeIds.weight,
    withholds: true,
  },
  weightNotPositive: {
    message: 'Ortalama piliç ağırlığı sıfırdan büyük olmalı.',
    fieldId: wholeIds.weight,
    withholds: true,
  },
  mainPartsHeavier: {
    message: (input, figures) => {
      const birdGrams = input.weightKg.times(1000);
      return `Ana parçaların toplamı (${grams(birdGrams.minus(figures.remainderGrams))}) piliç ağırlığından (${grams(birdGrams)}) fazla. Ürün miktarlarını veya ortalama ağırlığı düzeltin.`;
    },
    withholds: false,
  },
};

/** The page's figures as shown: per bird, or for all birds of the cartons. */
export function wholeChickenView(
  figures: WholeChickenFigures | null,
  many: boolean,
  laborRate: Big | null,
): Record<WholeFigure, FigureView> {
  if (figures === null) {
    const missing: FigureView = { text: missingValue, tone: 'neutral' };
    return Object.fromEntries(
      Object.keys(wholeFigureIds).map((figure) => [figure, missing]),
    ) as Record<WholeFigure, FigureView>;
  }
  return {
    boneWeight: { text: grams(many ? figures.lossTotal : figures.boneGrams) },
    bonePercent: { text: percent(figures.bonePercent) },
    boneRevenue: { text: money(figures.boneRevenue) },
    quantityTotal: { text: grams(figures.quantityTotal) },
    lossTotal: { text: grams(figures.lossTotal) },
    saleTotal: { text: money(figures.sales) },
    ...profitViews(figures, laborRate),
    boneSourceCount: { text: `${figures.boneSources.length} kalem` },
  };
}

export class WholeChickenPage {
  private carton = false;
  private editing = false;
  // The bone source lines on screen, so an unchanged list is not built again.
  private shownSources = '';
  // A typed character's figures, drawn once the character itself is on screen.
  private readonly recomputeSoon = afterPaint(() => {
    this.recompute();
  });

  constructor(
    private readonly state: StandardsState,
    private readonly warning: StandardEditWarning,
  ) {}

  private get standards(): WholeChickenStandards {
    return this.state.values.whole;
  }

  /** Wires the page once its markup is mounted. */
  mount(): void {
    watchThousandsHints(requireById(wholeIds.page));
    wireStandardFields(standardFields, (field, text) => {
      this.state.update('whole', (whole) => {
        field.set(whole, text);
      });
    });

    wireScope(
      {
        pageId: wholeIds.page,
        name: 'wholeScope',
        cartonFieldsId: wholeIds.cartonFields,
        countId: wholeIds.cartonCount,
        perCartonId: wholeIds.perCarton,
      },
      (carton) => {
        this.carton = carton;
        this.recomputeSoon();
      },
    );
    requireById(wholeIds.editButton).addEventListener('click', () => {
      this.setEditing(!this.editing);
    });

    const body = requireById(wholeIds.partsBody);
    body.addEventListener('input', (event) => {
      this.onTableInput(event);
    });
    body.addEventListener('change', (event) => {
      this.onTableChange(event);
    });
    body.addEventListener('beforeinput', (event) => {
      this.guardStandardValue(event);
    });
    body.addEventListener('focusout', (event) => {
      const input = event.target;
      if (!(input instanceof HTMLInputElement)) return;
      if (input.id === wholeIds.bonePrice) tidyDecimalInput(input, tableDecimals.bonePrice);
      else if (input.dataset.field === 'price') tidyDecimalInput(input, tableDecimals.price);
    });

    // Edits of the other pages' values change nothing here.
    this.state.subscribe((_values, cause, part) => {
      if (cause !== 'edit') this.render();
      else if (part === 'whole') this.recomputeSoon();
    });
    this.setEditing(false);
    this.render();
  }

  /** Writes every input and hint from the standards, rebuilds the table and recomputes. */
  render(): void {
    const whole = this.standards;
    for (const field of standardFields) {
      requireById(field.id, HTMLInputElement).value = field.get(whole);
    }
    showHints(standardFields, this.state.reference.whole);
    refreshThousandsHints(requireById(wholeIds.page));
    this.renderTable();
    this.recompute();
  }

  private setEditing(editing: boolean): void {
    this.editing = editing;
    showEditMode(
      {
        pageId: wholeIds.page,
        buttonId: wholeIds.editButton,
        statusId: wholeIds.editStatus,
        lockedIds: [wholeIds.buyPrice, wholeIds.weight, wholeIds.laborPerKg],
        lockedSelector: '.recipe-input',
      },
      editing,
    );
    if (!editing) this.warning.endSession();
  }

  private renderTable(): void {
    const body = requireById(wholeIds.partsBody);
    body.innerHTML = productTableMarkup(this.standards);
    this.shownSources = '';
    for (const input of body.querySelectorAll<HTMLInputElement>('.recipe-input')) {
      input.disabled = !this.editing;
    }
    refreshThousandsHints(body);
  }

  private rowOf(target: EventTarget | null): { element: HTMLElement; label: string } | null {
    if (!(target instanceof HTMLElement)) return null;
    const element = target.closest<HTMLElement>('tr[data-product]');
    const label = element?.dataset.product;
    return element && label !== undefined ? { element, label } : null;
  }

  private onTableInput(event: Event): void {
    const target = event.target;
    if (!(target instanceof HTMLInputElement)) return;
    if (target.id === wholeIds.bonePrice) {
      this.state.update('whole', (whole) => (whole.bonePrice = target.value));
      return;
    }
    const row = this.rowOf(target);
    if (row === null) return;
    if (target.dataset.field === 'price') {
      this.state.update('whole', (whole) => (whole.prices[row.label] = target.value));
    } else if (target.dataset.field === 'grams') {
      this.state.update('whole', (whole) => (whole.quantities[row.label] = target.value));
    }
  }

  private onTableChange(event: Event): void {
    const target = event.target;
    if (target instanceof HTMLSelectElement && target.dataset.productMode !== undefined) {
      const family = target.dataset.productMode as FamilyId;
      this.state.update('whole', (whole) => (whole.forms[family] = target.value));
      this.renderTable();
      this.recompute();
      // The selector was rebuilt with the table; keep the user where they were.
      requireById(wholeIds.partsBody)
        .querySelector<HTMLSelectElement>(`select[data-product-mode="${family}"]`)
        ?.focus();
      return;
    }
    if (target instanceof HTMLInputElement && target.dataset.field === 'enabled') {
      const row = this.rowOf(target);
      if (row !== null) {
        this.state.update('whole', (whole) => (whole.included[row.label] = target.checked));
      }
    }
  }

  /** A product quantity is a standard production value: ask before it changes. */
  private guardStandardValue(event: Event): void {
    const target = event.target;
    if (!(target instanceof HTMLInputElement) || !target.classList.contains('recipe-input')) return;
    if (this.warning.mayEdit) return;
    event.preventDefault();
    const name = this.rowOf(target)?.label ?? 'Ürün';
    const description = `${name} miktarı (${target.value} g) bir standart üretim değeridir; günlük kayıtlarda beklenen ürün miktarları bu değerden hesaplanır.`;
    void this.warning.ask(description, target).then((proceed) => {
      if (proceed) target.focus();
    });
  }

  /** Reads the working values, computes, and shows the figures and what stands in their way. */
  recompute(): void {
    const whole = this.standards;
    const birds = countPieces(this.carton, {
      countId: wholeIds.cartonCount,
      perCartonId: wholeIds.perCarton,
      errorId: wholeIds.cartonError,
      perCartonDigits: 2,
    });
    const { input, unreadable } = readWholeChickenInput(whole, birds ?? 1);
    const messages =
      unreadable.length > 0 ? [unreadableMessage(unreadable.map((field) => field.name))] : [];
    const invalid = new Set(unreadable.map((field) => field.key));
    let figures: WholeChickenFigures | null = null;
    if (input !== null) {
      const judged = judgeFigures(input, computeWholeChicken(input), problemRules, birds !== null);
      messages.push(...judged.messages);
      for (const id of judged.invalid) invalid.add(id);
      figures = judged.figures;
    }
    this.markInvalid(invalid);
    showErrorLine(wholeIds.error, messages);
    this.showFigures(figures, birds !== null && birds > 1);
  }

  private markInvalid(invalid: ReadonlySet<string>): void {
    markInvalid([...standardFields.map((field) => field.id), wholeIds.bonePrice], invalid);
    for (const row of requireById(wholeIds.partsBody).querySelectorAll<HTMLElement>(
      'tr[data-product]',
    )) {
      const label = row.dataset.product ?? '';
      row
        .querySelector('[data-field="grams"]')
        ?.setAttribute('aria-invalid', String(invalid.has(`grams:${label}`)));
      row
        .querySelector('[data-field="price"]')
        ?.setAttribute('aria-invalid', String(invalid.has(`price:${label}`)));
    }
  }

  private showFigures(figures: WholeChickenFigures | null, many: boolean): void {
    const rows = requireById(wholeIds.partsBody).querySelectorAll<HTMLElement>('tr[data-product]');
    rows.forEach((element, index) => {
      const row = figures?.rows[index];
      element.classList.toggle('excluded', row !== undefined && !row.enabled);
      const write = (
        selector: string,
        text: string,
        data?: [string, string],
      ): HTMLElement | null => {
        const cell = element.querySelector<HTMLElement>(selector);
        if (cell === null) return null;
        if (cell.textContent !== text) cell.textContent = text;
        if (data !== undefined) cell.dataset[data[0]] = data[1];
        return cell;
      };
      write(
        '[data-quantity]',
        row ? grams(many ? row.gramsForBirds : row.gramsPerBird) : missingValue,
      );
      write('[data-output-percent]', row ? percent(row.sharePercent) : missingValue, [
        'outputPercent',
        row?.sharePercent?.toFixed(2) ?? '',
      ]);
      const lossGrams = row ? (many ? row.lossGramsForBirds : row.lossGramsPerBird) : null;
      write('[data-loss-value]', lossGrams ? grams(lossGrams) : missingValue, [
        'lossValue',
        lossGrams?.toString() ?? '',
      ])
        ?.closest('td')
        ?.classList.toggle('no-fire-cell', lossGrams?.eq(0) === true);
      write('[data-revenue]', row ? money(row.revenue) : missingValue, [
        'revenue',
        row?.revenue.toFixed(2) ?? '',
      ]);
    });

    const view = wholeChickenView(figures, many, parseDecimalExact(this.standards.laborPerKg));
    for (const [figure, id] of Object.entries(wholeFigureIds)) {
      showFigure(id, view[figure as WholeFigure]);
    }
    const sources = (figures?.boneSources ?? []).map((source) => [
      source.name,
      grams(many ? source.gramsForBirds : source.grams),
    ]);
    const sourcesKey = JSON.stringify(sources);
    if (sourcesKey === this.shownSources) return;
    this.shownSources = sourcesKey;
    requireById(wholeIds.boneSourceList).replaceChildren(
      ...sources.map((texts) => {
        const item = document.createElement('li');
        item.append(
          ...texts.map((text) => {
            const span = document.createElement('span');
            span.textContent = text;
            return span;
          }),
        );
        return item;
      }),
    );
  }
}

export function mountWholeChickenPage(app: AppContext): MountedPage {
  new WholeChickenPage(app.standards, app.standardWarning).mount();
  const store = scenarioStore();
  const scenarios = new ScenarioPanel(store, app.standards);
  scenarios.wire();
  // Its button stands among the standards actions, which every costing page shows.
  new ScenarioCompareDialog(store, app.standards).wire();
  return { start: () => scenarios.refresh() };
}
