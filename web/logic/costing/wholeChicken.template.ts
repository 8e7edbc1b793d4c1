import {
  bottomBarMarkup,
  errorLineMarkup,
  footerNoteMarkup,
  heroMarkup,
  stepPanelMarkup,
} from '../frame/anatomy';
import { escapeHtml } from '../formats';
import { productionForms, type FamilyId } from '../plant/catalogue';
import type { WholeChickenStandards } from '../plant/standards';
import { profitabilityBodyMarkup, purchaseBodyMarkup } from './panels.template';
import { formOf, productRows, type ProductRow } from '../plant/wholeChicken.model';
import { wholeFigureIds, wholeIds } from '../plant/wholeChicken.ids';

// The figures start as "—" and are filled by the first computation; the inputs and their
// hints are filled from the working standards when the page mounts.

const purchaseBody = purchaseBodyMarkup({
  ids: { ...wholeIds, breakEven: wholeFigureIds.breakEven },
  priceAria: 'Bütün piliç alış fiyatı TL/kg',
  weightLabel: 'Ortalama piliç ağırlığı · kg',
  weightAria: 'Ortalama piliç ağırlığı kilogram',
  scope: {
    name: 'wholeScope',
    label: 'Bütün piliç hesaplama miktarı',
    singleText: '1 Adet Piliç Hesabı',
    perCartonLabel: 'Kolideki piliç adedi',
  },
});

const productsBody = `<div class="panel-body">
  <div class="table-scroll">
    <table class="product-table">
      <thead>
        <tr><th scope="col">Ürün</th><th scope="col">Miktar / Oran</th><th scope="col">Fire</th><th scope="col">Satış fiyatı</th><th scope="col">Toplam</th></tr>
      </thead>
      <tbody id="${wholeIds.partsBody}"></tbody>
      <tfoot>
        <tr class="product-total-row">
          <td colspan="2"><span class="total-label">Miktar Toplamı</span> <strong id="${wholeFigureIds.quantityTotal}">—</strong></td>
          <td><span class="total-label">Toplam Fire</span> <strong id="${wholeFigureIds.lossTotal}">—</strong></td>
          <td colspan="2" class="sale-total-cell"><span class="total-label">Satış Toplamı</span> <strong id="${wholeFigureIds.saleTotal}" class="positive-value">—</strong></td>
        </tr>
      </tfoot>
    </table>
  </div>
  <p class="table-note">Ana parçaların toplamı piliç ağırlığından düşükse aradaki fark göğüs firesine eklenir. Ürünlerden ayrılan fire Kemik satırında tek toplam olarak görünür; ikinci kez hesaplanmaz.</p>
</div>`;

const profitabilityBody = profitabilityBodyMarkup({
  figures: wholeFigureIds,
  laborPerKg: wholeIds.laborPerKg,
  laborAria: 'İşçilik tutarı birim fiyatı TL/kg',
  salesNote: 'Et ürünleri satış toplamı + kemik satış toplamı = ürün satış toplamı',
  profitNote: 'Kâr toplamı = ürün satış toplamı − ürün alış toplamı',
});

const savePanel = `<section class="panel save-panel" hidden>
  <div class="section-head"><div><h2>Hesabı sakla</h2><p>Senaryolar bu uygulamada tutulur. Başka bilgisayara taşımak için yedek indir.</p></div></div>
  <div class="panel-body">
    <div class="save-row">
      <input id="scenarioName" type="text" maxlength="60" placeholder="Örn. 14 Ekim fiyatları" aria-label="Senaryo adı" />
      <button id="saveBtn" class="button" type="button">Kaydet</button>
      <select id="scenarioSelect" aria-label="Kayıtlı senaryolar"><option value="">Kayıtlı senaryo seç</option></select>
      <button id="loadBtn" class="button" type="button">Aç</button>
      <button id="deleteBtn" class="button" type="button">Sil</button>
    </div>
    <div class="save-row">
      <button id="backupBtn" class="button" type="button">Tüm hesapları yedekle</button>
      <button id="restoreBtn" class="button" type="button">Yedekten aç</button>
      <input id="backupFile" type="file" accept=".json,application/json" hidden />
    </div>
    <p class="save-note">JSON yedeği güncel hesabı ve kayıtlı senaryoları birlikte içerir.</p>
    <p id="saveMessage" class="save-status">Değişiklikler bu uygulamada otomatik saklanır.</p>
  </div>
</section>`;

/** Markup of the whole chicken page (`system1Content`), mounted at start-up. */
export const wholeChickenTemplate = [
  heroMarkup({
    eyebrow: '1. SİSTEM · BÜTÜN PİLİÇ',
    title: 'Bütün Piliç Parçalama Hesabı',
    lead: 'Standart dört ürünün gramajlarını ve satış fiyatlarını değiştir; maliyet, fire ve brüt kâr anında hesaplansın.',
    toolbarLabel: 'Bütün piliç işlemleri',
    commandBar: true,
  }),
  errorLineMarkup(wholeIds.error),
  stepPanelMarkup({
    id: 'purchasePanel',
    step: 1,
    role: 'input',
    title: 'Alış Bilgileri',
    lead: 'Bütün piliç alış fiyatını ve ortalama ağırlığını gir.',
    body: purchaseBody,
  }),
  stepPanelMarkup({
    id: 'productsPanel',
    step: 2,
    role: 'products',
    title: 'Ürünleri Seç ve Fiyatlandır',
    lead: 'Bağlantılı ürünler grup başlıkları altında; miktar, fire ve satış toplamı aynı tabloda.',
    leadId: 'wholeProductsNote',
    body: productsBody,
  }),
  stepPanelMarkup({
    id: 'wholeProfitabilityPanel',
    step: 3,
    role: 'result',
    title: 'Kârlılık Ayrıntısı',
    lead: 'Satış toplamına kemik geliri dahildir. Kâr, alış ve satış arasındaki farktır; işçilik ayrıca gösterilir.',
    body: profitabilityBody,
  }),
  savePanel,
  footerNoteMarkup(
    'Verimora PRO · Üretim, verimlilik ve kârlılık yönetimi. Masaüstü uygulaması internet bağlantısı olmadan çalışır. Başka bilgisayara geçmeden önce JSON yedeğinizi alın.',
  ),
  bottomBarMarkup('printBtn'),
].join('\n');

const familyHeadings: readonly { families: FamilyId[]; title: string; className: string }[] = [
  { families: ['but'], title: 'But Grubu', className: 'family-but' },
  { families: ['wing'], title: 'Kanat Grubu', className: 'family-wing' },
  { families: ['soup', 'breast'], title: 'Göğüs Grubu', className: 'family-soup' },
];

function productRowMarkup(
  whole: WholeChickenStandards,
  row: ProductRow,
  number: number,
  groupStart: boolean,
  groupEnd: boolean,
): string {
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

/** The product table's rows for the chosen forms: one group per family heading, then the bone. */
export function productTableMarkup(whole: WholeChickenStandards): string {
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
        productRowMarkup(whole, row, priceNumber, index === 0, index === headingRows.length - 1),
      );
    });
  }
  parts.push(
    `<tr class="product-group-header family-bone"><th colspan="5" scope="rowgroup"><span class="group-title">Fire</span><span class="group-detail"></span></th></tr>`,
    `<tr class="product-family-row family-bone group-start group-end bone-product-row">
        <td class="product-cell"><span class="product-name">Kemik</span></td>
        <td class="quantity-cell"><span id="${wholeFigureIds.boneWeight}" class="quantity-value">—</span><small id="${wholeFigureIds.bonePercent}" class="share-value">—</small></td>
        <td class="loss-cell">—</td>
        <td class="price-cell"><span class="input-with-suffix"><input id="${wholeIds.bonePrice}" type="text" inputmode="decimal" autocomplete="off" value="${escapeHtml(whole.bonePrice)}" aria-label="Kemik satış fiyatı TL/kg" aria-invalid="false" /><span class="input-suffix">TL/kg</span></span></td>
        <td class="total-cell"><strong id="${wholeFigureIds.boneRevenue}">—</strong></td>
      </tr>`,
    `<tr class="bone-source-row"><td colspan="5">
        <details class="bone-sources"><summary>Kemiğin kaynağını gör <span id="${wholeFigureIds.boneSourceCount}" class="bone-source-count">—</span></summary>
        <ul id="${wholeIds.boneSourceList}" class="bone-source-list"></ul></details>
      </td></tr>`,
  );
  return parts.join('\n');
}
