import {
  bottomBarMarkup,
  errorLineMarkup,
  footerNoteMarkup,
  heroMarkup,
  stepPanelMarkup,
} from '../frame/anatomy';
import { editControlsMarkup } from './panels.template';
import {
  operationIds,
  operationFigureIds,
  operationSignedCards,
} from '../plant/monthlyOperation.ids';

const ids = operationIds;
const figures = operationFigureIds;
const cards = operationSignedCards;

// Every figure starts as "—" until the first computation; the inputs are filled from the working
// standards when the page mounts. Everything here is locked outside edit mode.

function amountField(id: string, label: string, suffix: string, hint = ''): string {
  return `<div class="field">
      <label class="field-label" for="${id}">${label}</label>
      <span class="input-with-suffix">
        <input id="${id}" class="standard-input" type="text" inputmode="decimal" autocomplete="off" aria-invalid="false" disabled />
        <span class="input-suffix">${suffix}</span>
      </span>${hint === '' ? '' : `\n      <span class="field-hint">${hint}</span>`}
    </div>`;
}

const targetHint = 'Ay boyunca işlenecek toplam giriş miktarı';

const targetsBody = `<div class="panel-body">
  ${editControlsMarkup(ids.editStatus, ids.editButton)}
  <div class="field-grid grid-2">
    <fieldset class="target-group">
      <legend class="target-group-title">İri Piliç</legend>
      ${amountField(ids.wholeTarget, 'Aylık hedeflenen iri piliç kilosu', 'kg', targetHint)}
    </fieldset>
    <fieldset class="target-group">
      <legend class="target-group-title">Sırtsız Göğüs</legend>
      ${amountField(ids.backlessTarget, 'Aylık hedeflenen sırtsız göğüs kilosu', 'kg', targetHint)}
    </fieldset>
  </div>
</div>`;

const expensesBody = `<div class="panel-body">
  <div class="field-grid grid-2">
    ${amountField(ids.electricity, 'Parçalama elektriği · aylık', 'TL')}
    ${amountField(ids.supplies, 'Sarf malzeme · aylık', 'TL')}
  </div>
  <div class="labor-model">
    <h3 class="labor-model-title">İşçilik modeli</h3>
    <p class="labor-model-text">Maaşlı işçilik açıksa bir maaşlı çalışan kabul edilir; işlenen kilo, maaşlı ve kilo başı çalışanlardan oluşan ekip arasında eşit paylaşılır.</p>
    <div class="field-grid grid-2">
      <div id="salaryLaborOption" class="labor-option">
        <label class="labor-option-toggle"><input id="${ids.salaryEnabled}" type="checkbox" disabled /> <span>Aylık maaşlı işçilik</span></label>
        ${amountField(ids.salaries, 'Toplam aylık maaş gideri', 'TL')}
      </div>
      <div id="pieceLaborOption" class="labor-option">
        <label class="labor-option-toggle"><input id="${ids.pieceEnabled}" type="checkbox" disabled /> <span>Kilo başı işçilik</span></label>
        <div class="field-grid grid-2">
          <div class="field">
            <label class="field-label" for="${ids.pieceWorkers}">Kilo başı çalışan sayısı</label>
            <span class="input-with-suffix">
              <input id="${ids.pieceWorkers}" class="standard-input" type="text" inputmode="numeric" pattern="[0-9]*" maxlength="4" autocomplete="off" aria-invalid="false" disabled />
              <span class="input-suffix">kişi</span>
            </span>
          </div>
          ${amountField(ids.pieceRate, 'Çalışan başına ücret', 'TL/kg')}
        </div>
      </div>
    </div>
  </div>
  <div id="${ids.extraExpenses}" class="extra-expenses"></div>
  <button id="${ids.addExpense}" class="button add-expense-button" type="button" disabled>+ Gider Ekle</button>
</div>`;

function loadCard(label: string, id: string): string {
  return `<div class="projection-cost"><span class="projection-cost-label">${label}</span><strong id="${id}" class="projection-cost-value">—</strong></div>`;
}

const loadBody = `<div class="panel-body">
  <div class="projection-cost-grid">
    ${loadCard('Elektrik', figures.electricityPerKg)}
    ${loadCard('Sarf malzeme', figures.suppliesPerKg)}
    ${loadCard('Maaşlı işçilik', figures.salaryPerKg)}
    ${loadCard('Kilo başı işçilik', figures.pieceLaborPerKg)}
    ${loadCard('Toplam işçilik', figures.laborPerKg)}
    <div id="${ids.extraCosts}" class="projection-extra-costs"></div>
    <div class="projection-cost projection-cost-total"><span class="projection-cost-label">Toplam gider yükü</span><strong id="${figures.overheadPerKg}" class="projection-cost-value">—</strong></div>
  </div>
</div>`;

function summaryRow(label: string, id: string, note = '', cellId = ''): string {
  const cell = cellId === '' ? '' : ` id="${cellId}"`;
  const noteMarkup = note === '' ? '' : `<small class="summary-note">${note}</small>`;
  return `<tr><th scope="row">${label}${noteMarkup}</th><td${cell}><strong id="${id}">—</strong></td></tr>`;
}

const summaryBody = `<div class="panel-body">
  <div class="table-scroll">
    <table class="operation-summary-table projection-summary-table" aria-live="polite">
      <thead><tr><th scope="col">Kalem</th><th scope="col">Sonuç</th></tr></thead>
      <tbody>
        <tr class="summary-group-row"><th colspan="2" scope="rowgroup">Aylık Üretim</th></tr>
        ${summaryRow('Aylık işlenen toplam ürün', figures.monthlyKg)}
        <tr class="summary-group-row"><th colspan="2" scope="rowgroup">Finansal Sonuçlar</th></tr>
        ${summaryRow('Aylık toplam alış', figures.purchase)}
        ${summaryRow('Aylık toplam satış', figures.revenue, 'Kemik geliri dahil')}
        <tr><th scope="row">Aylık brüt kâr<small class="summary-note">Satış − ürün alışları</small></th>
          <td id="${cards.gross}" class="summary-result"><strong id="${figures.gross}">—</strong>
            <span class="rate-boxes">
              <span id="${cards.grossMarkup}" class="rate-box"><span class="rate-label">Brüt kâr oranı</span><strong id="${figures.grossMarkup}">—</strong></span>
              <span id="${cards.grossMargin}" class="rate-box"><span class="rate-label">Brüt kâr marjı</span><strong id="${figures.grossMargin}">—</strong></span>
            </span>
          </td></tr>
        ${summaryRow('Toplam işletme gideri', figures.expenses, 'Elektrik, Sarf Malzeme, İşçilik ve Ek giderler')}
        ${summaryRow('Gider sonrası faaliyet kârı', figures.operatingProfit, 'Brüt kâr − bütün işletme giderleri', cards.operatingProfit)}
        ${summaryRow('Net faaliyet marjı', figures.netMargin, 'Faaliyet kârı ÷ satış', cards.netMargin)}
        ${summaryRow('Başabaş alış fiyatı · Bütün Piliç', figures.wholeBreakEven, 'Faaliyet kârını sıfırlayan fiyat; sırtsız göğüs fiyatı aynı kalır')}
        ${summaryRow('Başabaş alış fiyatı · Sırtsız Göğüs', figures.backlessBreakEven, 'Faaliyet kârını sıfırlayan fiyat; bütün piliç fiyatı aynı kalır')}
      </tbody>
    </table>
  </div>
  <p class="table-note">Satış hesabı, bu iki ürün ekranında seçili üretim şekilleri, miktarlar ve satış fiyatları üzerinden yapılır.</p>
</div>`;

/** Markup of the monthly operation page (`system3Content`), mounted at start-up. */
export const monthlyOperationTemplate = [
  heroMarkup({
    eyebrow: '3. SİSTEM · AYLIK OPERASYON',
    title: 'Aylık Parçalama ve Kârlılık',
    lead: 'Aylık üretim hedeflerine göre alış, satış, işçilik, gider ve faaliyet kârını tek yerde gör.',
    toolbarLabel: 'Aylık operasyon işlemleri',
    commandBar: true,
  }),
  errorLineMarkup(ids.error),
  stepPanelMarkup({
    id: 'projectionShippingPanel',
    step: 1,
    role: 'input',
    title: 'Aylık Üretim Hedefi',
    lead: 'Bu ay işlenmesi hedeflenen toplam ürün miktarlarını kilogram olarak gir.',
    body: targetsBody,
  }),
  stepPanelMarkup({
    id: 'projectionExpensesPanel',
    step: 2,
    role: 'expense',
    title: 'Aylık İşletme Giderleri',
    lead: 'Maaşlı ve kilo başı işçilik birlikte ya da ayrı ayrı kullanılabilir.',
    body: expensesBody,
  }),
  stepPanelMarkup({
    id: 'projectionLoadPanel',
    role: 'result',
    title: 'Kilogram Başına İşletme Yükü',
    lead: 'Aylık giderler toplam işlenen kiloya dağıtılır; kilo başı işçilik, toplam ekip içinde kilo başı çalışanların yaptığı iş payından hesaplanır.',
    body: loadBody,
  }),
  stepPanelMarkup({
    id: 'projectionSummaryPanel',
    step: 3,
    role: 'result',
    title: 'Aylık Operasyon Özeti',
    lead: 'Bütün Piliç ve Sırtsız Göğüs bölümlerinde belirlediğiniz ürün standartları ve satış fiyatları baz alınır.',
    body: summaryBody,
  }),
  footerNoteMarkup(
    'Aylık operasyon hesabı planlama amaçlıdır. Üretim hedefleri, satış miktarları ve giderler değiştikçe üstteki değerleri güncelleyin.',
  ),
  bottomBarMarkup('projectionPrintBtn'),
].join('\n');
