import {
  bottomBarMarkup,
  errorLineMarkup,
  footerNoteMarkup,
  heroMarkup,
  placeholderBody,
  stepPanelMarkup,
} from '../frame/anatomy';

/** Markup of the backless breast page (`system2Content`), mounted at start-up. */
export const backlessBreastTemplate = [
  heroMarkup({
    eyebrow: '2. SİSTEM · SIRTSIZ GÖĞÜS',
    title: 'Sırtsız Göğüs Parçalama Hesabı',
    lead: 'Alış miktarını, satış şeklini ve fiyatını ayrı ekranda yönet; fireyi, kemik gelirini ve kârlılığı tek yerde gör.',
    toolbarLabel: 'Sırtsız göğüs işlemleri',
    commandBar: true,
  }),
  errorLineMarkup('backlessError'),
  stepPanelMarkup({
    id: 'backlessPurchasePanel',
    step: 1,
    role: 'input',
    title: 'Sırtsız Göğüs Alış Bilgileri',
    lead: 'Alış fiyatını ve bir sırtsız göğsün ortalama ağırlığını gir.',
    body: placeholderBody(),
  }),
  stepPanelMarkup({
    id: 'backlessProductsPanel',
    step: 2,
    role: 'products',
    title: 'Sırtsız Göğsü Seç ve Fiyatlandır',
    lead: 'Net ürünü ve kemik/fire gelirini aynı tabloda gör.',
    leadId: 'backlessProductsNote',
    body: placeholderBody(),
  }),
  stepPanelMarkup({
    id: 'backlessProfitabilityPanel',
    step: 3,
    role: 'result',
    title: 'Sırtsız Göğüs Kârlılık Ayrıntısı',
    lead: 'Satışa kemik geliri dahildir; işçilik tutarı ayrıca gösterilir.',
    body: placeholderBody(),
  }),
  footerNoteMarkup(
    'Sırtsız göğüs hesabı bütün piliç parçalama hesabından ayrı hesaplanır; aylık operasyon her iki sistemin güncel değerlerini birlikte kullanır.',
  ),
  bottomBarMarkup('backlessPrintBtn'),
].join('\n');
