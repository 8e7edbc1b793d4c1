import {
  bottomBarMarkup,
  errorLineMarkup,
  footerNoteMarkup,
  heroMarkup,
  stepPanelMarkup,
} from '../frame/anatomy';
import { shortNumericDate } from './calendarGrid';
import { calendarIconMarkup, dayCalendarMarkup } from './dayCalendar.template';

/** The ids this markup defines, for the page logic. */
export const dailyIds = {
  page: 'trackingEntryContent',
  dateText: 'dailyDateText',
  date: 'dailyDate',
  dateButton: 'dailyDateButton',
  dateCalendar: 'dailyDateCalendar',
  customer: 'dailyCustomer',
  team: 'dailyTeam',
  shift: 'dailyShift',
  wholeKg: 'dailyWholeKg',
  backlessKg: 'dailyBacklessKg',
  notes: 'dailyNotes',
  productList: 'dailyProductList',
  outputsBody: 'dailyOutputsBody',
  totalInput: 'dailyTotalInput',
  expectedTotal: 'dailyExpectedTotal',
  totalOutput: 'dailyTotalOutput',
  balance: 'dailyBalance',
  balanceCard: 'dailyBalanceCard',
  overall: 'dailyOverall',
  overallCard: 'dailyOverallCard',
  score: 'dailyScore',
  scoreCard: 'dailyScoreCard',
  assessment: 'dailyAssessment',
  noteLine: 'dailyNoteLine',
  newRecord: 'newDailyRecordBtn',
  saveRecord: 'saveDailyRecordBtn',
  error: 'dailyError',
  keepError: 'dailyKeepError',
  savedNotice: 'dailySavedNotice',
  savedText: 'dailySavedText',
  savedOpenBtn: 'dailySavedOpenBtn',
  saveMessage: 'dailySaveMessage',
  printBtn: 'dailyPrintBtn',
} as const;

const ids = dailyIds;

/** The titles of the two input weights, which also name them in the page's messages. */
export const weightTitles = {
  whole: 'İri Piliç Girişi',
  backless: 'Sırtsız Göğüs Girişi',
} as const;

// The form holds the initial day; the product list, the table and the figures
// are drawn by the page logic once it starts.

const initialDate = '2026-11-11';

// The date is typed or picked as dd.mm.yyyy whatever the engine and the system's locale; the
// hidden field holds it as yyyy-mm-dd for the page logic.
const dateFieldMarkup = `<div class="field daily-date-field">
      <label class="field-label" for="dailyDateText">Çalışma Tarihi</label>
      <input id="${ids.date}" type="hidden" value="${initialDate}" />
      <div class="picker-anchor">
        <span class="input-with-suffix date-input">
          <input id="${ids.dateText}" type="text" autocomplete="off" maxlength="10" placeholder="gg.aa.yyyy" value="${shortNumericDate(initialDate)}" aria-invalid="false" />
          <button id="${ids.dateButton}" class="date-input-button" type="button" aria-label="Takvimi aç" data-tip="Takvimi aç" aria-haspopup="dialog" aria-expanded="false" aria-controls="dailyDateCalendar">
            ${calendarIconMarkup}
          </button>
        </span>
        ${dayCalendarMarkup({ id: ids.dateCalendar, label: 'Çalışma tarihini seç' })}
      </div>
    </div>`;

function weightGroup(title: string, id: string, value: string): string {
  return `<fieldset class="daily-input-group">
    <legend>${title}</legend>
    <div class="field">
      <label class="field-label" for="${id}">Tartılan Toplam</label>
      <span class="input-with-suffix">
        <input id="${id}" type="text" inputmode="decimal" autocomplete="off" maxlength="20" value="${value}" aria-label="${title} tartılan toplam kilogram" />
        <span class="input-suffix">kg</span>
      </span>
    </div>
  </fieldset>`;
}

const entryFormBody = `<div class="panel-body daily-form">
  <div class="daily-day-grid">
    ${dateFieldMarkup}
    <div class="field daily-private-field">
      <label class="field-label" for="dailyCustomer">Bayi / Kişi</label>
      <input id="${ids.customer}" type="text" maxlength="80" autocomplete="off" placeholder="Örn. Merkez Bayi" />
    </div>
    <div class="field daily-private-field">
      <label class="field-label" for="dailyTeam">Çalışan Ekip</label>
      <input id="${ids.team}" type="text" maxlength="120" autocomplete="off" placeholder="Ekip veya çalışan adları" />
    </div>
    <div class="field">
      <label class="field-label" for="dailyShift">Vardiya</label>
      <select id="${ids.shift}">
        <option value="Gündüz" selected>Gündüz</option>
        <option value="Akşam">Akşam</option>
        <option value="Gece">Gece</option>
        <option value="Diğer">Diğer</option>
      </select>
    </div>
  </div>
  <div class="daily-input-groups">
    ${weightGroup(weightTitles.whole, ids.wholeKg, '700')}
    ${weightGroup(weightTitles.backless, ids.backlessKg, '300')}
  </div>
  <div class="field daily-notes-field">
    <label class="field-label" for="dailyNotes">Günlük Not</label>
    <textarea id="${ids.notes}" rows="3" maxlength="1000" placeholder="Ürün yapısı, tartı, ekip veya gün içindeki özel durumlarla ilgili not ekleyin."></textarea>
  </div>
</div>`;

const productListBody = `<div class="panel-body">
  <div id="${ids.productList}" class="daily-product-list"></div>
</div>`;

const comparisonBody = `<div class="panel-body">
  <div class="table-scroll">
    <table class="daily-outputs-table">
      <thead>
        <tr><th scope="col">Ürün Grubu</th><th scope="col">Ürün Çıkışı</th><th scope="col" class="amount">Beklenen</th><th scope="col" class="amount">Gerçek</th><th scope="col" class="amount">Fark</th><th scope="col">Durum</th></tr>
      </thead>
      <tbody id="${ids.outputsBody}"></tbody>
    </table>
  </div>
  <p class="explain"><strong>İşçilik değerlendirmesi:</strong> Beklenenin %5 ve üzerindeki değer “Çok iyi işçilik”, %2,5–5 arası “İyi işçilik”, -%2,5 ile +%2,5 arası “Orta işçilik” olarak gösterilir. Yemeklik ve kemik/fire ters yönde değerlendirilir; but yağı puanlamaya katılmaz.</p>
</div>`;

function figure(label: string, id: string, cardId = '', cardClass = ''): string {
  const card = cardId === '' ? '' : ` id="${cardId}"`;
  return `<div${card} class="figure-card${cardClass === '' ? '' : ` ${cardClass}`}"><span class="figure-label">${label}</span><strong id="${id}" class="figure-value">—</strong></div>`;
}

const dayEndBody = `<div class="panel-body">
  <div class="figure-grid grid-3">
    ${figure('Toplam Giriş', ids.totalInput)}
    ${figure('Beklenen Toplam Çıkış', ids.expectedTotal)}
    ${figure('Kaydedilen Çıkış', ids.totalOutput)}
  </div>
  <div class="figure-grid grid-3">
    ${figure('Kayıt Farkı', ids.balance, ids.balanceCard, 'daily-status-card')}
    ${figure('Genel Durum', ids.overall, ids.overallCard, 'daily-status-card')}
    ${figure('Günlük Üretim Puanı', ids.score, ids.scoreCard, 'daily-score-card')}
  </div>
  <ul id="${ids.assessment}" class="daily-assessment" aria-label="Gün sonu değerlendirmesi"></ul>
  <p id="${ids.noteLine}" class="table-note"></p>
</div>`;

/** Markup of the daily entry page (`trackingEntryContent`), mounted at start-up. */
export const dailyEntryTemplate = [
  heroMarkup({
    eyebrow: 'GÜNLÜK ÜRETİM · VERİM VE FİRE KONTROLÜ',
    title: 'Günlük Veri Girişi',
    lead: 'Günlük ham madde girişini ve gerçek ürün çıkışlarını kaydet; mevcut üretim standartlarıyla karşılaştırarak verimi, fireyi ve kayıt dengesini gör.',
    toolbarLabel: 'Günlük kayıt işlemleri',
    toolbar:
      `<button id="${ids.newRecord}" class="button" type="button">Yeni Kayıt</button>` +
      `<button id="${ids.saveRecord}" class="button primary" type="button">Günlük Kaydı Kaydet</button>`,
  }),
  errorLineMarkup(ids.error),
  errorLineMarkup(ids.keepError),
  `<div id="${ids.savedNotice}" class="daily-saved-notice" role="status" hidden><span id="${ids.savedText}"></span><button id="${ids.savedOpenBtn}" class="button" type="button">Kaydı Aç</button></div>`,
  stepPanelMarkup({
    step: 1,
    role: 'input',
    title: 'Günlük İş ve Giriş Bilgileri',
    lead: 'Çalışmanın kime ait olduğunu ve parçalama ünitesine giren gerçek kilogram miktarlarını yaz.',
    body: entryFormBody,
  }),
  stepPanelMarkup({
    step: 2,
    role: 'daily',
    title: 'Üretilen Ürün Listesi',
    lead: 'Vardiya sonunda tartılan bütün ürünleri, kemik ve fire dahil olmak üzere kilogram cinsinden yaz.',
    body: productListBody,
  }),
  stepPanelMarkup({
    step: 3,
    role: 'products',
    title: 'Ürün Çıkışları Sonucu ve Karşılaştırılması',
    lead: 'Üretilen ürünler güncel standartlarla karşılaştırılır; yüksek değerli ürünlerde yüksek, yemeklik ve kemik/firede düşük çıkış olumlu değerlendirilir.',
    body: comparisonBody,
  }),
  stepPanelMarkup({
    step: 4,
    role: 'result',
    title: 'Gün Sonu Değerlendirmesi',
    lead: 'Ürün verimleri, kemik/fire kaydı ve giriş-çıkış dengesi birlikte değerlendirilir.',
    body: dayEndBody,
  }),
  `<p id="${ids.saveMessage}" class="save-status">Girdiğiniz günlük çalışma bu cihazda otomatik saklanır.</p>`,
  footerNoteMarkup(
    'Performans değerlendirmesi çalışanı tek başına sorumlu tutmaz; ürün yapısı, tartı doğruluğu ve eksik kayıtlar sonucu etkileyebilir.',
  ),
  bottomBarMarkup(ids.printBtn),
].join('\n');
