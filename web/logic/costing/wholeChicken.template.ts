import {
  bottomBarMarkup,
  figureCardMarkup,
  errorLineMarkup,
  footerNoteMarkup,
  heroMarkup,
  stepPanelMarkup,
} from '../frame/anatomy';

// The figures start as "—" and are filled by the first computation; the input
// values are the initial standards.

const purchaseBody = `<div class="panel-body">
  <div class="edit-controls">
    <span id="editModeStatus" class="edit-mode-status">Düzenleme aktif</span>
    <button id="editModeBtn" class="button edit-mode-button" type="button" aria-pressed="false">Değerleri düzenle</button>
  </div>
  <div class="field-grid grid-2">
    <div class="field">
      <label class="field-label" for="buyPrice">Alış fiyatı · TL/kg</label>
      <span class="input-with-suffix">
        <input id="buyPrice" class="standard-input" type="text" inputmode="decimal" autocomplete="off" value="103,00" aria-label="Bütün piliç alış fiyatı TL/kg" aria-invalid="false" disabled />
        <span class="input-suffix">TL</span>
      </span>
      <span class="field-hint">Varsayılan: 103,00 TL/kg</span>
    </div>
    <div class="field">
      <label class="field-label" for="wholeWeight">Ortalama piliç ağırlığı · kg</label>
      <span class="input-with-suffix">
        <input id="wholeWeight" class="standard-input" type="text" inputmode="decimal" autocomplete="off" value="1,845" aria-label="Ortalama piliç ağırlığı kilogram" aria-invalid="false" disabled />
        <span class="input-suffix">kg</span>
      </span>
      <span class="field-hint">En fazla 3,500 kg girilebilir. Varsayılan: 1,845 kg.</span>
    </div>
  </div>
  <fieldset class="scope-field">
    <legend class="field-label">Hesaplama miktarı</legend>
    <div class="scope-options" role="radiogroup" aria-label="Bütün piliç hesaplama miktarı">
      <label class="scope-option"><input type="radio" name="wholeScope" value="single" checked /> <span>1 Adet Piliç Hesabı</span></label>
      <label class="scope-option"><input type="radio" name="wholeScope" value="carton" /> <span>Koli Hesabı</span></label>
    </div>
    <div id="wholeCartonFields" class="carton-fields" hidden>
      <div class="field">
        <label class="field-label" for="wholeCartonCount">Koli sayısı</label>
        <input id="wholeCartonCount" type="text" inputmode="numeric" pattern="[0-9]*" maxlength="4" autocomplete="off" value="1" aria-invalid="false" />
      </div>
      <div class="field">
        <label class="field-label" for="wholeBirdsPerCarton">Kolideki piliç adedi</label>
        <input id="wholeBirdsPerCarton" type="text" inputmode="numeric" pattern="[0-9]*" maxlength="2" autocomplete="off" value="10" aria-invalid="false" />
      </div>
      <p id="wholeCartonError" class="field-error" role="alert" hidden>Koli ve adet için pozitif tam sayı girin.</p>
    </div>
  </fieldset>
</div>`;

const productsBody = `<div class="panel-body">
  <div class="table-scroll">
    <table class="product-table">
      <thead>
        <tr><th scope="col">Ürün</th><th scope="col">Miktar / Oran</th><th scope="col">Fire</th><th scope="col">Satış fiyatı</th><th scope="col">Toplam</th></tr>
      </thead>
      <tbody id="partsBody"></tbody>
      <tfoot>
        <tr class="product-total-row">
          <td colspan="2"><span class="total-label">Miktar Toplamı</span> <strong id="wholeQuantityTotal">—</strong></td>
          <td><span class="total-label">Toplam Fire</span> <strong id="totalFireValue">—</strong></td>
          <td colspan="2" class="sale-total-cell"><span class="total-label">Satış Toplamı</span> <strong id="productSaleTotal" class="positive-value">—</strong></td>
        </tr>
      </tfoot>
    </table>
  </div>
  <p class="table-note">Ana parçaların toplamı piliç ağırlığından düşükse aradaki fark göğüs firesine eklenir. Ürünlerden ayrılan fire Kemik satırında tek toplam olarak görünür; ikinci kez hesaplanmaz.</p>
</div>`;

const profitabilityBody = `<div class="panel-body">
  <div class="figure-grid grid-3">
    ${figureCardMarkup('Ürün alış toplamı', 'wholePurchaseFact')}
    ${figureCardMarkup('Ürün satış toplamı', 'wholeSalesFact', '<small class="figure-note">Et ürünleri satış toplamı + kemik satış toplamı = ürün satış toplamı</small>')}
    <div class="figure-card labor-card">
      <span class="figure-label">İşçilik tutarı</span>
      <small id="wholeLaborAmountFact" class="figure-note">—</small>
      <span class="input-with-suffix">
        <input id="wholeLaborPerKg" class="standard-input" type="text" inputmode="decimal" autocomplete="off" value="5,00" aria-label="İşçilik tutarı birim fiyatı TL/kg" aria-invalid="false" disabled />
        <span class="input-suffix">TL/kg</span>
      </span>
    </div>
  </div>
  <div class="figure-grid grid-4">
    ${figureCardMarkup('Kâr toplamı', 'profitAfterLaborFact', '<small class="figure-note">Kâr toplamı = ürün satış toplamı − ürün alış toplamı</small>')}
    ${figureCardMarkup('Kâr oranı', 'laborMarkupFact', '<small class="figure-note">Kâr ÷ alış</small>')}
    ${figureCardMarkup('Kâr marjı', 'laborMarginFact', '<small class="figure-note">Kâr ÷ satış</small>')}
    ${figureCardMarkup('Net kâr marjı', 'wholeNetMarginFact', '<small class="figure-note">İşçilik sonrası kâr ÷ satış</small>')}
  </div>
</div>`;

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
  errorLineMarkup('error'),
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
