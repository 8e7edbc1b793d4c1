import {
  bottomBarMarkup,
  figureCardMarkup,
  errorLineMarkup,
  footerNoteMarkup,
  heroMarkup,
  scopeFieldMarkup,
  stepPanelMarkup,
} from '../frame/anatomy';

/** The ids this markup defines, for the page logic. */
export const backlessIds = {
  page: 'system2Content',
  error: 'backlessError',
  editButton: 'backlessEditModeBtn',
  editStatus: 'backlessEditModeStatus',
  buyPrice: 'backlessBuyPrice',
  buyPriceHint: 'backlessBuyPriceHint',
  weight: 'backlessWeight',
  weightHint: 'backlessWeightHint',
  cartonFields: 'backlessCartonFields',
  cartonCount: 'backlessCartonCount',
  itemsPerCarton: 'backlessItemsPerCarton',
  cartonError: 'backlessCartonError',
  modeSelect: 'backlessModeSelect',
  fireCell: 'backlessFireCell',
  fireRate: 'backlessFireRate',
  salePrice: 'backlessSalePrice',
  bonePrice: 'backlessBonePrice',
  laborPerKg: 'backlessLaborPerKg',
} as const;

/** The ids of the page's figures, by the name of the figure. */
export const backlessFigureIds = {
  firePercent: 'backlessFirePercent',
  sold: 'backlessSold',
  productRevenue: 'backlessProductRevenue',
  boneWeight: 'backlessBoneWeight',
  boneRevenue: 'backlessBoneFact',
  purchase: 'backlessPurchaseFact',
  sales: 'backlessSalesFact',
  laborAmount: 'backlessLaborAmountFact',
  profit: 'backlessProfitTotalFact',
  markup: 'backlessMarkupFact',
  margin: 'backlessGrossMarginFact',
  netMargin: 'backlessNetMarginFact',
} as const;

export type BacklessFigure = keyof typeof backlessFigureIds;

const ids = backlessIds;
const figures = backlessFigureIds;

// The figures start as "—" and are filled by the first computation; the inputs and their
// hints are filled from the working standards when the page mounts.

const purchaseBody = `<div class="panel-body">
  <div class="edit-controls">
    <span id="${ids.editStatus}" class="edit-mode-status">Düzenleme aktif</span>
    <button id="${ids.editButton}" class="button edit-mode-button" type="button" aria-pressed="false">Değerleri düzenle</button>
  </div>
  <div class="field-grid grid-2">
    <div class="field">
      <label class="field-label" for="${ids.buyPrice}">Alış fiyatı · TL/kg</label>
      <span class="input-with-suffix">
        <input id="${ids.buyPrice}" class="standard-input" type="text" inputmode="decimal" autocomplete="off" aria-label="Sırtsız göğüs alış fiyatı TL/kg" aria-invalid="false" disabled />
        <span class="input-suffix">TL</span>
      </span>
      <span id="${ids.buyPriceHint}" class="field-hint"></span>
    </div>
    <div class="field">
      <label class="field-label" for="${ids.weight}">Ortalama ağırlık · kg</label>
      <span class="input-with-suffix">
        <input id="${ids.weight}" class="standard-input" type="text" inputmode="decimal" autocomplete="off" aria-label="Ortalama sırtsız göğüs ağırlığı kilogram" aria-invalid="false" disabled />
        <span class="input-suffix">kg</span>
      </span>
      <span id="${ids.weightHint}" class="field-hint"></span>
    </div>
  </div>
  ${scopeFieldMarkup({
    name: 'backlessScope',
    label: 'Sırtsız göğüs hesaplama miktarı',
    singleText: '1 Adet Sırtsız Göğüs Hesabı',
    perCartonLabel: 'Kolideki adet',
    ids: {
      fields: ids.cartonFields,
      count: ids.cartonCount,
      perCarton: ids.itemsPerCarton,
      error: ids.cartonError,
    },
  })}
</div>`;

const productsBody = `<div class="panel-body">
  <div class="table-scroll">
    <table class="product-table backless-product-table">
      <thead>
        <tr><th scope="col">Ürün</th><th scope="col">Miktar</th><th scope="col">Fire</th><th scope="col">Satış fiyatı</th><th scope="col">Toplam</th></tr>
      </thead>
      <tbody>
        <tr class="product-family-row backless-product-row">
          <td class="product-cell"><span class="product-choice">
            <select id="${ids.modeSelect}" aria-label="Sırtsız göğüs satış şekli">
              <option value="skinOn" selected>Kemiksiz Derili Göğüs</option>
              <option value="skinless">Kemiksiz Derisiz Göğüs</option>
            </select></span></td>
          <td class="quantity-cell"><span id="${figures.sold}" class="quantity-value">—</span></td>
          <td id="${ids.fireCell}" class="loss-cell">
            <span id="${figures.firePercent}" class="loss-value backless-fire-value">—</span>
            <span class="backless-percent-wrap input-with-suffix"><input id="${ids.fireRate}" class="backless-fire-percent-input recipe-input" type="text" inputmode="decimal" autocomplete="off" aria-label="Fire oranı yüzde" aria-invalid="false" disabled /><span class="backless-percent-sign input-suffix">%</span></span>
            <small class="loss-label">Fire oranı</small>
          </td>
          <td class="price-cell"><span class="input-with-suffix"><input id="${ids.salePrice}" type="text" inputmode="decimal" autocomplete="off" aria-label="Sırtsız göğüs satış fiyatı TL/kg" aria-invalid="false" /><span class="input-suffix">TL/kg</span></span></td>
          <td class="total-cell"><strong id="${figures.productRevenue}">—</strong></td>
        </tr>
        <tr class="product-family-row family-bone backless-bone-row">
          <td class="product-cell"><span class="product-name">Kemik</span></td>
          <td class="quantity-cell"><span id="${figures.boneWeight}" class="quantity-value">—</span></td>
          <td class="loss-cell">—</td>
          <td class="price-cell"><span class="input-with-suffix"><input id="${ids.bonePrice}" type="text" inputmode="decimal" autocomplete="off" aria-label="Sırtsız göğüs kemik satış fiyatı TL/kg" aria-invalid="false" /><span class="input-suffix">TL/kg</span></span></td>
          <td class="total-cell"><strong id="${figures.boneRevenue}">—</strong></td>
        </tr>
      </tbody>
    </table>
  </div>
  <p class="table-note">Satılabilir miktar = giriş kilosu × (1 − fire oranı). Kalan miktar kemik olarak satılır.</p>
</div>`;

const profitabilityBody = `<div class="panel-body">
  <div class="figure-grid grid-3">
    ${figureCardMarkup('Ürün alış toplamı', figures.purchase)}
    ${figureCardMarkup('Ürün satış toplamı', figures.sales, '<small class="figure-note">Göğüs satışı + kemik satışı</small>')}
    <div class="figure-card labor-card">
      <span class="figure-label">İşçilik tutarı</span>
      <small id="${figures.laborAmount}" class="figure-note">—</small>
      <span class="input-with-suffix">
        <input id="${ids.laborPerKg}" class="standard-input" type="text" inputmode="decimal" autocomplete="off" aria-label="Sırtsız göğüs işçilik tutarı birim fiyatı TL/kg" aria-invalid="false" disabled />
        <span class="input-suffix">TL/kg</span>
      </span>
      <small class="figure-note">Buradaki işçilik yükü Aylık Operasyon'un işçilik hesabından bağımsızdır.</small>
    </div>
  </div>
  <div class="figure-grid grid-4">
    ${figureCardMarkup('Kâr toplamı', figures.profit, '<small class="figure-note">Kâr toplamı = göğüs satışı + kemik satışı − alış</small>')}
    ${figureCardMarkup('Kâr oranı', figures.markup, '<small class="figure-note">Kâr ÷ alış</small>')}
    ${figureCardMarkup('Kâr marjı', figures.margin, '<small class="figure-note">Kâr ÷ satış</small>')}
    ${figureCardMarkup('Net kâr marjı', figures.netMargin, '<small class="figure-note">İşçilik sonrası kâr ÷ satış</small>')}
  </div>
</div>`;

/** Markup of the backless breast page (`system2Content`), mounted at start-up. */
export const backlessBreastTemplate = [
  heroMarkup({
    eyebrow: '2. SİSTEM · SIRTSIZ GÖĞÜS',
    title: 'Sırtsız Göğüs Parçalama Hesabı',
    lead: 'Alış miktarını, satış şeklini ve fiyatını ayrı ekranda yönet; fireyi, kemik gelirini ve kârlılığı tek yerde gör.',
    toolbarLabel: 'Sırtsız göğüs işlemleri',
    commandBar: true,
  }),
  errorLineMarkup(ids.error),
  stepPanelMarkup({
    id: 'backlessPurchasePanel',
    step: 1,
    role: 'input',
    title: 'Sırtsız Göğüs Alış Bilgileri',
    lead: 'Alış fiyatını ve bir sırtsız göğsün ortalama ağırlığını gir.',
    body: purchaseBody,
  }),
  stepPanelMarkup({
    id: 'backlessProductsPanel',
    step: 2,
    role: 'products',
    title: 'Sırtsız Göğsü Seç ve Fiyatlandır',
    lead: 'Net ürünü ve kemik/fire gelirini aynı tabloda gör.',
    leadId: 'backlessProductsNote',
    body: productsBody,
  }),
  stepPanelMarkup({
    id: 'backlessProfitabilityPanel',
    step: 3,
    role: 'result',
    title: 'Sırtsız Göğüs Kârlılık Ayrıntısı',
    lead: 'Satışa kemik geliri dahildir; işçilik tutarı ayrıca gösterilir.',
    body: profitabilityBody,
  }),
  footerNoteMarkup(
    'Sırtsız göğüs hesabı bütün piliç parçalama hesabından ayrı hesaplanır; aylık operasyon her iki sistemin güncel değerlerini birlikte kullanır.',
  ),
  bottomBarMarkup('backlessPrintBtn'),
].join('\n');
