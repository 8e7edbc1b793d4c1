import {
  bottomBarMarkup,
  errorLineMarkup,
  footerNoteMarkup,
  heroMarkup,
  stepPanelMarkup,
} from '../frame/anatomy';
import { profitabilityBodyMarkup, purchaseBodyMarkup } from './panels.template';
import { backlessIds, backlessFigureIds } from '../plant/backlessBreast.ids';

// The figures start as "—" and are filled by the first computation; the inputs and their
// hints are filled from the working standards when the page mounts.

const purchaseBody = purchaseBodyMarkup({
  ids: { ...backlessIds, breakEven: backlessFigureIds.breakEven },
  priceAria: 'Sırtsız göğüs alış fiyatı TL/kg',
  weightLabel: 'Ortalama ağırlık · kg',
  weightAria: 'Ortalama sırtsız göğüs ağırlığı kilogram',
  scope: {
    name: 'backlessScope',
    label: 'Sırtsız göğüs hesaplama miktarı',
    singleText: '1 Adet Sırtsız Göğüs Hesabı',
    perCartonLabel: 'Kolideki adet',
  },
});

const productsBody = `<div class="panel-body">
  <div class="table-scroll">
    <table class="product-table backless-product-table">
      <thead>
        <tr><th scope="col">Ürün</th><th scope="col">Miktar</th><th scope="col">Fire</th><th scope="col">Satış fiyatı</th><th scope="col">Toplam</th></tr>
      </thead>
      <tbody>
        <tr class="product-family-row backless-product-row">
          <td class="product-cell"><span class="product-choice">
            <select id="${backlessIds.modeSelect}" aria-label="Sırtsız göğüs satış şekli">
              <option value="skinOn" selected>Kemiksiz Derili Göğüs</option>
              <option value="skinless">Kemiksiz Derisiz Göğüs</option>
            </select></span></td>
          <td class="quantity-cell"><span id="${backlessFigureIds.sold}" class="quantity-value">—</span></td>
          <td id="${backlessIds.lossCell}" class="loss-cell">
            <span id="${backlessFigureIds.lossPercent}" class="loss-value backless-fire-value">—</span>
            <span class="backless-percent-wrap input-with-suffix"><input id="${backlessIds.lossRate}" class="backless-fire-percent-input recipe-input" type="text" inputmode="decimal" autocomplete="off" aria-label="Fire oranı yüzde" aria-invalid="false" disabled /><span class="backless-percent-sign input-suffix">%</span></span>
            <small class="loss-label">Fire oranı</small>
          </td>
          <td class="price-cell"><span class="input-with-suffix"><input id="${backlessIds.salePrice}" type="text" inputmode="decimal" autocomplete="off" aria-label="Sırtsız göğüs satış fiyatı TL/kg" aria-invalid="false" /><span class="input-suffix">TL/kg</span></span></td>
          <td class="total-cell"><strong id="${backlessFigureIds.productRevenue}">—</strong></td>
        </tr>
        <tr class="product-family-row family-bone backless-bone-row">
          <td class="product-cell"><span class="product-name">Kemik</span></td>
          <td class="quantity-cell"><span id="${backlessFigureIds.boneWeight}" class="quantity-value">—</span></td>
          <td class="loss-cell">—</td>
          <td class="price-cell"><span class="input-with-suffix"><input id="${backlessIds.bonePrice}" type="text" inputmode="decimal" autocomplete="off" aria-label="Sırtsız göğüs kemik satış fiyatı TL/kg" aria-invalid="false" /><span class="input-suffix">TL/kg</span></span></td>
          <td class="total-cell"><strong id="${backlessFigureIds.boneRevenue}">—</strong></td>
        </tr>
      </tbody>
    </table>
  </div>
  <p class="table-note">Satılabilir miktar = giriş kilosu × (1 − fire oranı). Kalan miktar kemik olarak satılır.</p>
</div>`;

const profitabilityBody = profitabilityBodyMarkup({
  figures: backlessFigureIds,
  laborPerKg: backlessIds.laborPerKg,
  laborAria: 'Sırtsız göğüs işçilik tutarı birim fiyatı TL/kg',
  salesNote: 'Göğüs satışı + kemik satışı',
  profitNote: 'Kâr toplamı = göğüs satışı + kemik satışı − alış',
  laborNote: "Buradaki işçilik yükü Aylık Operasyon'un işçilik hesabından bağımsızdır.",
});

/** Markup of the backless breast page (`system2Content`), mounted at start-up. */
export const backlessBreastTemplate = [
  heroMarkup({
    eyebrow: '2. SİSTEM · SIRTSIZ GÖĞÜS',
    title: 'Sırtsız Göğüs Parçalama Hesabı',
    lead: 'Alış miktarını, satış şeklini ve fiyatını ayrı ekranda yönet; fireyi, kemik gelirini ve kârlılığı tek yerde gör.',
    toolbarLabel: 'Sırtsız göğüs işlemleri',
    commandBar: true,
  }),
  errorLineMarkup(backlessIds.error),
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
