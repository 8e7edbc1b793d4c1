import {
  bottomBarMarkup,
  errorLineMarkup,
  footerNoteMarkup,
  heroMarkup,
  placeholderBody,
  stepPanelMarkup,
} from '../frame/anatomy';

/** Markup of the daily entry page (`trackingEntryContent`), mounted at start-up. */
export const dailyEntryTemplate = [
  heroMarkup({
    eyebrow: 'GÜNLÜK ÜRETİM · VERİM VE FİRE KONTROLÜ',
    title: 'Günlük Veri Girişi',
    lead: 'Günlük ham madde girişini ve gerçek ürün çıkışlarını kaydet; mevcut üretim standartlarıyla karşılaştırarak verimi, fireyi ve kayıt dengesini gör.',
    toolbarLabel: 'Günlük kayıt işlemleri',
    toolbar:
      '<button id="newDailyRecordBtn" class="button" type="button">Yeni Kayıt</button>' +
      '<button id="saveDailyRecordBtn" class="button primary" type="button">Günlük Kaydı Kaydet</button>',
  }),
  errorLineMarkup('dailyError'),
  stepPanelMarkup({
    step: 1,
    role: 'input',
    title: 'Günlük İş ve Giriş Bilgileri',
    lead: 'Çalışmanın kime ait olduğunu ve parçalama ünitesine giren gerçek kilogram miktarlarını yaz.',
    body: placeholderBody(),
  }),
  stepPanelMarkup({
    step: 2,
    role: 'daily',
    title: 'Üretilen Ürün Listesi',
    lead: 'Vardiya sonunda tartılan bütün ürünleri, kemik ve fire dahil olmak üzere kilogram cinsinden yaz.',
    body: placeholderBody(),
  }),
  stepPanelMarkup({
    step: 3,
    role: 'products',
    title: 'Ürün Çıkışları Sonucu ve Karşılaştırılması',
    lead: 'Üretilen ürünler güncel standartlarla karşılaştırılır; yüksek değerli ürünlerde yüksek, yemeklik ve kemik/firede düşük çıkış olumlu değerlendirilir.',
    body: placeholderBody(),
  }),
  stepPanelMarkup({
    step: 4,
    role: 'result',
    title: 'Gün Sonu Değerlendirmesi',
    lead: 'Ürün verimleri, kemik/fire kaydı ve giriş-çıkış dengesi birlikte değerlendirilir.',
    body: placeholderBody(),
  }),
  '<p id="dailySaveMessage" class="save-status">Girdiğiniz günlük çalışma bu cihazda otomatik saklanır.</p>',
  footerNoteMarkup(
    'Performans değerlendirmesi çalışanı tek başına sorumlu tutmaz; ürün yapısı, tartı doğruluğu ve eksik kayıtlar sonucu etkileyebilir.',
  ),
  bottomBarMarkup('dailyPrintBtn'),
].join('\n');
