import type { AppContext, MountedPage } from '../app/context';
import type Big from 'big.js';
import { byId, requireById } from '../dom';
import {
  escapeHtml,
  formatInputDecimal,
  formatNumber,
  missingValue,
  parseDecimalExact,
} from '../formats';
import { productionForms, type FamilyId } from './catalogue';
import type { CostingStandards, StandardsState, WholeChickenStandards } from './standards';
import type { StandardEditWarning } from './standardWarning';
import {
  computeWholeChicken,
  maxBirdWeightKg,
  type WholeChickenFigures,
} from './wholeChicken.calc';
import { money, percent } from './pageKit';
import { ScenarioPanel } from './scenarioPanel';
import { scenarioStore } from './scenarioStore';
import { formOf, productRows, readWholeChickenInput, type ProductRow } from './wholeChicken.model';

// The whole chicken page: reads its inputs into the working standards, and
// recomputes every figure on every change.

const pageId = 'system1Content';

/** Inputs that only edit mode unlocks, besides the product quantities. */
const lockedInputIds = ['buyPrice', 'wholeWeight', 'wholeLaborPerKg'];

/** Decimals each standard input is written back with once the user leaves it. */
const inputDecimals: Readonly<Record<string, number>> = {
  buyPrice: 2,
  wholeWeight: 3,
  wholeBonePrice: 2,
  wholeLaborPerKg: 2,
};

const familyHeadings: readonly { families: FamilyId[]; title: string; className: string }[] = [
  { families: ['but'], title: 'But Grubu', className: 'family-but' },
  { families: ['wing'], title: 'Kanat Grubu', className: 'family-wing' },
  { families: ['soup', 'breast'], title: 'Göğüs Grubu', className: 'family-soup' },
];

type Scope = 'single' | 'carton';

function grams(value: Big): string {
  return `${formatNumber(value, 0)} g`;
}

function inputValue(id: string): string {
  return requireById(id, HTMLInputElement).value;
}

export class WholeChickenPage {
  private scope: Scope = 'single';
  private editing = false;

  constructor(
    private readonly state: StandardsState,
    private readonly warning: StandardEditWarning,
  ) {}

  private get standards(): WholeChickenStandards {
    return this.state.values.whole;
  }

  /** Wires the page once its markup is mounted. */
  mount(): void {
    const page = requireById(pageId);
    this.wireStandardInput('buyPrice', (whole, text) => (whole.buyPrice = text));
    this.wireStandardInput('wholeWeight', (whole, text) => (whole.weight = text));
    this.wireStandardInput('wholeLaborPerKg', (whole, text) => (whole.laborPerKg = text));

    for (const radio of page.querySelectorAll<HTMLInputElement>('input[name="wholeScope"]')) {
      radio.addEventListener('change', () => {
        if (radio.checked) this.setScope(radio.value === 'carton' ? 'carton' : 'single');
      });
    }
    for (const id of ['wholeCartonCount', 'wholeBirdsPerCarton']) {
      requireById(id).addEventListener('input', () => {
        this.recompute();
      });
    }
    requireById('editModeBtn').addEventListener('click', () => {
      this.setEditing(!this.editing);
    });

    const body = requireById('partsBody');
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
      this.tidyInput(event.target);
    });

    this.state.subscribe((_values: CostingStandards, cause) => {
      if (cause === 'edit') this.recompute();
      else this.render();
    });
    this.setEditing(false);
    this.render();
  }

  /** Writes every input from the working values, rebuilds the table and recomputes. */
  render(): void {
    const whole = this.standards;
    requireById('buyPrice', HTMLInputElement).value = whole.buyPrice;
    requireById('wholeWeight', HTMLInputElement).value = whole.weight;
    requireById('wholeLaborPerKg', HTMLInputElement).value = whole.laborPerKg;
    this.renderTable();
    this.recompute();
  }

  private wireStandardInput(
    id: string,
    assign: (whole: WholeChickenStandards, text: string) => void,
  ): void {
    const input = requireById(id, HTMLInputElement);
    input.addEventListener('input', () => {
      this.state.update((standards) => {
        assign(standards.whole, input.value);
      });
    });
    input.addEventListener('focusout', () => {
      this.tidyInput(input);
    });
  }

  /** Once the user leaves a readable decimal field, it shows its usual number of decimals. */
  private tidyInput(target: EventTarget | null): void {
    if (!(target instanceof HTMLInputElement)) return;
    const decimals = inputDecimals[target.id] ?? (target.dataset.field === 'price' ? 2 : undefined);
    if (decimals === undefined) return;
    const value = parseDecimalExact(target.value);
    if (value === null) return;
    const tidy = formatInputDecimal(value, decimals);
    if (tidy === target.value) return;
    target.value = tidy;
    target.dispatchEvent(new Event('input', { bubbles: true }));
  }

  private setScope(scope: Scope): void {
    this.scope = scope;
    requireById('wholeCartonFields').hidden = scope !== 'carton';
    requireById(pageId).classList.toggle('batch-mode', scope === 'carton');
    this.recompute();
  }

  private setEditing(editing: boolean): void {
    this.editing = editing;
    const page = requireById(pageId);
    requireById('editModeBtn').setAttribute('aria-pressed', String(editing));
    for (const panel of page.querySelectorAll('.panel')) {
      panel.classList.toggle('editing-recipes', editing);
    }
    requireById('editModeStatus').hidden = !editing;
    for (const id of lockedInputIds) requireById(id, HTMLInputElement).disabled = !editing;
    for (const input of page.querySelectorAll<HTMLInputElement>('.recipe-input')) {
      input.disabled = !editing;
    }
    if (!editing) this.warning.endSession();
  }

  /** Number of birds: 1, or cartons × birds per carton; null while a carton field is wrong. */
  private birds(): number | null {
    const errorLine = requireById('wholeCartonError');
    if (this.scope === 'single') {
      errorLine.hidden = true;
      for (const id of ['wholeCartonCount', 'wholeBirdsPerCarton']) {
        requireById(id).setAttribute('aria-invalid', 'false');
      }
      return 1;
    }
    const read = (id: string, digits: number): number | null => {
      const text = inputValue(id).trim();
      const valid = new RegExp(`^\\d{1,${digits}}$`).test(text) && Number(text) > 0;
      requireById(id).setAttribute('aria-invalid', String(!valid));
      return valid ? Number(text) : null;
    };
    const cartons = read('wholeCartonCount', 4);
    const perCarton = read('wholeBirdsPerCarton', 2);
    const valid = cartons !== null && perCarton !== null;
    errorLine.hidden = valid;
    return valid ? cartons * perCarton : null;
  }

  private renderTable(): void {
    const whole = this.standards;
    const rows = productRows(whole);
    const parts: string[] = [];
    let priceNumber = 0;
    for (const heading of familyHeadings) {
      const headingRows = rows.filter((row) => heading.families.includes(row.family));
      const detail = formOf(whole, heading.families[0] ?? 'but').headingDetail;
      parts.push(
        `<tr class="product-group-header ${heading.className}"><th colspan="5" scope="rowgroup"><span class="group-title">${escapeHtml(heading.title)}</span><span class="group-detail">${escapeHtml(detail)}</span></th></tr>`,
      );
      headingRows.forEach((row, index) => {
        priceNumber += 1;
        parts.push(
          this.productRowMarkup(row, priceNumber, index === 0, index === headingRows.length - 1),
        );
      });
    }
    parts.push(
      `<tr class="product-group-header family-bone"><th colspan="5" scope="rowgroup"><span class="group-title">Fire</span><span class="group-detail"></span></th></tr>`,
      `<tr class="product-family-row family-bone group-start group-end bone-product-row">
        <td class="product-cell"><span class="product-name">Kemik</span></td>
        <td class="quantity-cell"><span id="boneWeightValue" class="quantity-value">—</span><small id="bonePercentValue" class="share-value">—</small></td>
        <td class="loss-cell">—</td>
        <td class="price-cell"><span class="input-with-suffix"><input id="wholeBonePrice" type="text" inputmode="decimal" autocomplete="off" value="${escapeHtml(whole.bonePrice)}" aria-label="Kemik satış fiyatı TL/kg" aria-invalid="false" /><span class="input-suffix">TL/kg</span></span></td>
        <td class="total-cell"><strong id="boneRevenueFact">—</strong></td>
      </tr>`,
      `<tr class="bone-source-row"><td colspan="5">
        <details class="bone-sources"><summary>Kemiğin kaynağını gör <span id="boneSourceCount" class="bone-source-count">—</span></summary>
        <ul id="boneSourceList" class="bone-source-list"></ul></details>
      </td></tr>`,
    );
    requireById('partsBody').innerHTML = parts.join('\n');
    for (const input of requireById('partsBody').querySelectorAll<HTMLInputElement>(
      '.recipe-input',
    )) {
      input.disabled = !this.editing;
    }
  }

  private productRowMarkup(
    row: ProductRow,
    number: number,
    groupStart: boolean,
    groupEnd: boolean,
  ): string {
    const whole = this.standards;
    const label = escapeHtml(row.label);
    const classes = [
      'product-family-row',
      `family-${row.family}`,
      groupStart ? 'group-start' : '',
      groupEnd ? 'group-end' : '',
      row.family === 'breast' ? 'breast-product-row' : '',
      row.firstOfFamily ? '' : 'linked-product-row',
    ]
      .filter(Boolean)
      .join(' ');
    const selector = row.firstOfFamily
      ? `<select data-product-mode="${row.family}" aria-label="Ürün satış şeklini seç">${productionForms[
          row.family
        ]
          .map(
            (form) =>
              `<option value="${escapeHtml(form.value)}"${form.value === formOf(whole, row.family).value ? ' selected' : ''}>${escapeHtml(form.optionText)}</option>`,
          )
          .join('')}</select>`
      : '';
    const included = whole.included[row.label] !== false;
    return `<tr class="${classes}" data-index="${row.familyIndex}" data-product="${label}">
      <td class="product-cell">
        <input type="checkbox" data-field="enabled" aria-label="${label} hesaba dahil"${included ? ' checked' : ''} />
        <span class="product-choice"><span class="product-name">${label}</span>${selector}</span>
      </td>
      <td class="quantity-cell">
        <span class="quantity-edit input-with-suffix"><input class="recipe-input" data-field="grams" type="text" inputmode="decimal" autocomplete="off" value="${escapeHtml(whole.quantities[row.label] ?? '0')}" aria-label="${label} miktarı gram" aria-invalid="false" /><span class="input-suffix">g</span></span>
        <span class="quantity-value" data-quantity>—</span><small class="share-value" data-output-percent="">—</small>
      </td>
      <td class="loss-cell"><span class="loss-value" data-loss-value="">—</span>${row.family === 'breast' ? '<small class="loss-label">Kemik</small>' : ''}</td>
      <td class="price-cell"><span class="input-with-suffix"><input data-field="price" type="text" inputmode="decimal" autocomplete="off" value="${escapeHtml(whole.prices[row.label] ?? '0,00')}" aria-label="Satış fiyatı TL/kg ${number}" aria-invalid="false" /><span class="input-suffix">TL/kg</span></span></td>
      <td class="total-cell"><strong data-revenue="">—</strong></td>
    </tr>`;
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
    if (target.id === 'wholeBonePrice') {
      this.state.update((standards) => (standards.whole.bonePrice = target.value));
      return;
    }
    const row = this.rowOf(target);
    if (row === null) return;
    if (target.dataset.field === 'price') {
      this.state.update((standards) => (standards.whole.prices[row.label] = target.value));
    } else if (target.dataset.field === 'grams') {
      this.state.update((standards) => (standards.whole.quantities[row.label] = target.value));
    }
  }

  private onTableChange(event: Event): void {
    const target = event.target;
    if (target instanceof HTMLSelectElement && target.dataset.productMode !== undefined) {
      const family = target.dataset.productMode as FamilyId;
      this.state.update((standards) => (standards.whole.forms[family] = target.value));
      this.renderTable();
      this.recompute();
      // The selector was rebuilt with the table; keep the user where they were.
      byId(pageId)
        ?.querySelector<HTMLSelectElement>(`select[data-product-mode="${family}"]`)
        ?.focus();
      return;
    }
    if (target instanceof HTMLInputElement && target.dataset.field === 'enabled') {
      const row = this.rowOf(target);
      if (row !== null) {
        this.state.update((standards) => (standards.whole.included[row.label] = target.checked));
      }
    }
  }

  /** A product quantity is a standard production value: ask before it changes. */
  private guardStandardValue(event: Event): void {
    const target = event.target;
    if (!(target instanceof HTMLInputElement) || !target.classList.contains('recipe-input')) return;
    if (this.warning.mayEdit) return;
    event.preventDefault();
    const row = this.rowOf(target);
    const name = row?.label ?? 'Ürün';
    const description = `${name} miktarı (${target.value} g) bir standart üretim değeridir; günlük kayıtlarda beklenen ürün miktarları bu değerden hesaplanır.`;
    void this.warning.ask(description, target).then((proceed) => {
      if (proceed) target.focus();
    });
  }

  /** Recomputes every figure from the working values and the page's scope. */
  recompute(): void {
    const whole = this.standards;
    const birds = this.birds();
    const { input, unreadable } = readWholeChickenInput(whole, birds ?? 1);
    this.markUnreadable(unreadable.map((field) => field.key));

    const messages: string[] = [];
    if (unreadable.length > 0) {
      messages.push(
        `Okunamayan değer: ${unreadable.map((field) => field.name).join(', ')}. Sayıları 12,50 biçiminde, yalnızca rakam ve virgülle yazın.`,
      );
    }
    let usable = input !== null && birds !== null;
    if (input !== null) {
      if (input.weightKg.gt(maxBirdWeightKg)) {
        messages.push('Ortalama piliç ağırlığı en fazla 3,500 kg olabilir.');
        requireById('wholeWeight').setAttribute('aria-invalid', 'true');
        usable = false;
      } else if (input.weightKg.lte(0)) {
        messages.push('Ortalama piliç ağırlığı sıfırdan büyük olmalı.');
        requireById('wholeWeight').setAttribute('aria-invalid', 'true');
        usable = false;
      }
    }

    const figures = usable && input !== null ? computeWholeChicken(input) : null;
    if (figures?.problems.includes('mainPartsHeavier') === true && input !== null) {
      const parts = input.rows.reduce(
        (sum, row) => sum.plus(row.grams).plus(row.formLossGrams),
        input.weightKg.times(0),
      );
      messages.push(
        `Ana parçaların toplamı (${grams(parts)}) piliç ağırlığından (${grams(input.weightKg.times(1000))}) fazla. Ürün miktarlarını veya ortalama ağırlığı düzeltin.`,
      );
    }
    this.showErrors(messages);
    this.showFigures(figures, birds !== null && birds > 1);
  }

  private markUnreadable(keys: string[]): void {
    const bad = new Set(keys);
    for (const id of ['buyPrice', 'wholeWeight', 'wholeLaborPerKg', 'wholeBonePrice']) {
      byId(id)?.setAttribute('aria-invalid', String(bad.has(id)));
    }
    for (const row of requireById('partsBody').querySelectorAll<HTMLElement>('tr[data-product]')) {
      const label = row.dataset.product ?? '';
      row
        .querySelector('[data-field="grams"]')
        ?.setAttribute('aria-invalid', String(bad.has(`grams:${label}`)));
      row
        .querySelector('[data-field="price"]')
        ?.setAttribute('aria-invalid', String(bad.has(`price:${label}`)));
    }
  }

  private showErrors(messages: string[]): void {
    const line = requireById('error');
    line.textContent = messages.join(' ');
    line.classList.toggle('show', messages.length > 0);
  }

  private showFigures(figures: WholeChickenFigures | null, many: boolean): void {
    const set = (id: string, text: string, status?: Big | null): void => {
      const element = byId(id);
      if (element === null) return;
      element.textContent = text;
      if (status !== undefined) {
        element.classList.toggle('status-positive', status?.gt(0) === true);
        element.classList.toggle('status-danger', status?.lt(0) === true);
      }
    };

    const rows = requireById('partsBody').querySelectorAll<HTMLElement>('tr[data-product]');
    rows.forEach((element, index) => {
      const row = figures?.rows[index];
      const quantity = element.querySelector<HTMLElement>('[data-quantity]');
      const share = element.querySelector<HTMLElement>('[data-output-percent]');
      const loss = element.querySelector<HTMLElement>('[data-loss-value]');
      const revenue = element.querySelector<HTMLElement>('[data-revenue]');
      element.classList.toggle('excluded', row !== undefined && !row.enabled);
      if (quantity)
        quantity.textContent = row
          ? grams(many ? row.gramsForBirds : row.gramsPerBird)
          : missingValue;
      if (share) {
        share.textContent = row ? percent(row.sharePercent) : missingValue;
        share.dataset.outputPercent = row?.sharePercent?.toFixed(2) ?? '';
      }
      if (loss) {
        const lossGrams = row ? (many ? row.lossGramsForBirds : row.lossGramsPerBird) : null;
        loss.textContent = lossGrams ? grams(lossGrams) : missingValue;
        loss.dataset.lossValue = lossGrams?.toString() ?? '';
        loss.closest('td')?.classList.toggle('no-fire-cell', lossGrams?.eq(0) === true);
      }
      if (revenue) {
        revenue.textContent = row ? money(row.revenue) : missingValue;
        revenue.dataset.revenue = row?.revenue.toFixed(2) ?? '';
      }
    });

    if (figures === null) {
      for (const id of [
        'boneWeightValue',
        'bonePercentValue',
        'boneRevenueFact',
        'wholeQuantityTotal',
        'totalFireValue',
        'productSaleTotal',
        'wholePurchaseFact',
        'wholeSalesFact',
        'wholeLaborAmountFact',
        'profitAfterLaborFact',
        'laborMarkupFact',
        'laborMarginFact',
        'wholeNetMarginFact',
        'boneSourceCount',
      ]) {
        set(id, missingValue, null);
      }
      requireById('boneSourceList').replaceChildren();
      return;
    }

    set('boneWeightValue', grams(many ? figures.fireTotal : figures.boneGrams));
    set('bonePercentValue', percent(figures.bonePercent));
    set('boneRevenueFact', money(figures.boneRevenue));
    set('wholeQuantityTotal', grams(figures.quantityTotal));
    set('totalFireValue', grams(figures.fireTotal));
    set('productSaleTotal', money(figures.sales));
    set('wholePurchaseFact', money(figures.purchase));
    set('wholeSalesFact', money(figures.sales));
    const rate = parseDecimalExact(this.standards.laborPerKg);
    set(
      'wholeLaborAmountFact',
      `${money(figures.labor)} toplam · ${rate === null ? missingValue : formatNumber(rate, 2)} TL/kg`,
    );
    set('profitAfterLaborFact', money(figures.profit), figures.profit);
    set('laborMarkupFact', percent(figures.markupPercent), figures.markupPercent);
    set('laborMarginFact', percent(figures.marginPercent), figures.marginPercent);
    set('wholeNetMarginFact', percent(figures.netMarginPercent), figures.netMarginPercent);

    set('boneSourceCount', `${figures.boneSources.length} kalem`);
    requireById('boneSourceList').replaceChildren(
      ...figures.boneSources.map((source) => {
        const item = document.createElement('li');
        const name = document.createElement('span');
        name.textContent = source.name;
        const amount = document.createElement('span');
        amount.textContent = grams(many ? source.gramsForBirds : source.grams);
        item.append(name, amount);
        return item;
      }),
    );
  }
}

export function mountWholeChickenPage(app: AppContext): MountedPage {
  new WholeChickenPage(app.standards, app.standardWarning).mount();
  const scenarios = new ScenarioPanel(scenarioStore(), app.standards);
  scenarios.wire();
  return { start: () => scenarios.refresh() };
}
