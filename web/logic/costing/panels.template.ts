import { figureCardMarkup, scopeFieldMarkup, type ScopeFieldOptions } from '../frame/anatomy';
import { escapeHtml } from '../formats';

// The purchase and profitability panels of the two product pages: the same fields and figure
// cards, each page naming its own ids and texts.

/** A decimal standard field with a unit after it; disabled until edit mode opens it. */
function standardInputMarkup(id: string, ariaLabel: string, suffix: string): string {
  return `<span class="input-with-suffix">
        <input id="${id}" class="standard-input" type="text" inputmode="decimal" autocomplete="off" aria-label="${escapeHtml(ariaLabel)}" aria-invalid="false" disabled />
        <span class="input-suffix">${escapeHtml(suffix)}</span>
      </span>`;
}

/** The edit mode switch of a costing page: its state line and its button. */
export function editControlsMarkup(statusId: string, buttonId: string): string {
  return `<div class="edit-controls">
    <span id="${statusId}" class="edit-mode-status">Düzenleme aktif</span>
    <button id="${buttonId}" class="button edit-mode-button" type="button" aria-pressed="false">Değerleri düzenle</button>
  </div>`;
}

export interface PurchaseBodyOptions {
  ids: {
    editStatus: string;
    editButton: string;
    buyPrice: string;
    buyPriceHint: string;
    weight: string;
    weightHint: string;
    cartonFields: string;
    cartonCount: string;
    perCarton: string;
    cartonError: string;
    breakEven: string;
  };
  priceAria: string;
  weightLabel: string;
  weightAria: string;
  scope: Omit<ScopeFieldOptions, 'ids'>;
}

/** Edit mode, purchase price, average weight and the calculation scope. */
export function purchaseBodyMarkup(options: PurchaseBodyOptions): string {
  const ids = options.ids;
  return `<div class="panel-body">
  ${editControlsMarkup(ids.editStatus, ids.editButton)}
  <div class="field-grid grid-2">
    <div class="field">
      <label class="field-label" for="${ids.buyPrice}">Alış fiyatı · TL/kg</label>
      ${standardInputMarkup(ids.buyPrice, options.priceAria, 'TL')}
      <span id="${ids.buyPriceHint}" class="field-hint"></span>
      <span class="break-even-line" title="İşçilik sonrası kârın sıfır olduğu alış fiyatı">Başabaş alış fiyatı <strong id="${ids.breakEven}" class="break-even-value">—</strong></span>
    </div>
    <div class="field">
      <label class="field-label" for="${ids.weight}">${escapeHtml(options.weightLabel)}</label>
      ${standardInputMarkup(ids.weight, options.weightAria, 'kg')}
      <span id="${ids.weightHint}" class="field-hint"></span>
    </div>
  </div>
  ${scopeFieldMarkup({
    ...options.scope,
    ids: {
      fields: ids.cartonFields,
      count: ids.cartonCount,
      perCarton: ids.perCarton,
      error: ids.cartonError,
    },
  })}
</div>`;
}

export interface ProfitabilityBodyOptions {
  figures: {
    purchase: string;
    sales: string;
    laborAmount: string;
    profit: string;
    markup: string;
    margin: string;
    netMargin: string;
  };
  laborPerKg: string;
  laborAria: string;
  /** How the sales total is formed, under its figure. */
  salesNote: string;
  /** How the profit is formed, under its figure. */
  profitNote: string;
  /** A further note in the labour card. */
  laborNote?: string;
}

/** Purchase, sales and labour, then profit, markup, margin and net margin. */
export function profitabilityBodyMarkup(options: ProfitabilityBodyOptions): string {
  const figures = options.figures;
  const note = (text: string): string => `<small class="figure-note">${escapeHtml(text)}</small>`;
  const laborNote = options.laborNote === undefined ? '' : `\n      ${note(options.laborNote)}`;
  return `<div class="panel-body">
  <div class="figure-grid grid-3">
    ${figureCardMarkup('Ürün alış toplamı', figures.purchase)}
    ${figureCardMarkup('Ürün satış toplamı', figures.sales, note(options.salesNote))}
    <div class="figure-card labor-card">
      <span class="figure-label">İşçilik tutarı</span>
      <small id="${figures.laborAmount}" class="figure-note">—</small>
      ${standardInputMarkup(options.laborPerKg, options.laborAria, 'TL/kg')}${laborNote}
    </div>
  </div>
  <div class="figure-grid grid-4">
    ${figureCardMarkup('Kâr toplamı', figures.profit, note(options.profitNote))}
    ${figureCardMarkup('Kâr oranı', figures.markup, note('Kâr ÷ alış'))}
    ${figureCardMarkup('Kâr marjı', figures.margin, note('Kâr ÷ satış'))}
    ${figureCardMarkup('Net kâr marjı', figures.netMargin, note('İşçilik sonrası kâr ÷ satış'))}
  </div>
</div>`;
}
