import {
  bottomBarMarkup,
  errorLineMarkup,
  footerNoteMarkup,
  heroMarkup,
  placeholderBody,
  stepPanelMarkup,
} from '../frame/anatomy';

/** Markup of the monthly operation page (`system3Content`), mounted at start-up. */
export const monthlyOperationTemplate = [
  heroMarkup({
    eyebrow: '3. SİSTEM · AYLIK OPERASYON',
    title: 'Aylık Parçalama ve Kârlılık',
    lead: 'Aylık üretim hedeflerine göre alış, satış, işçilik, gider ve faaliyet kârını tek yerde gör.',
    toolbarLabel: 'Aylık operasyon işlemleri',
    commandBar: true,
  }),
  errorLineMarkup('projectionError'),
  stepPanelMarkup({
    id: 'projectionShippingPanel',
    step: 1,
    role: 'input',
    title: 'Aylık Üretim Hedefi',
    lead: 'Bu ay işlenmesi hedeflenen toplam ürün miktarlarını kilogram olarak gir.',
    body: placeholderBody(),
  }),
  stepPanelMarkup({
    id: 'projectionExpensesPanel',
    step: 2,
    role: 'products',
    title: 'Aylık İşletme Giderleri',
    lead: 'Maaşlı ve kilo başı işçilik birlikte ya da ayrı ayrı kullanılabilir.',
    body: placeholderBody(),
  }),
  stepPanelMarkup({
    role: 'result',
    title: 'Kilogram Başına İşletme Yükü',
    lead: 'Aylık giderler toplam işlenen kiloya dağıtılır; kilo başı işçilik, toplam ekip içinde kilo başı çalışanların yaptığı iş payından hesaplanır.',
    body: placeholderBody(),
  }),
  stepPanelMarkup({
    step: 3,
    role: 'result',
    title: 'Aylık Operasyon Özeti',
    lead: 'Bütün Piliç ve Sırtsız Göğüs bölümlerinde belirlediğiniz ürün standartları ve satış fiyatları baz alınır.',
    body: placeholderBody(),
  }),
  footerNoteMarkup(
    'Aylık operasyon hesabı planlama amaçlıdır. Üretim hedefleri, satış miktarları ve giderler değiştikçe üstteki değerleri güncelleyin.',
  ),
  bottomBarMarkup('projectionPrintBtn'),
].join('\n');
