import {
  bottomBarMarkup,
  errorLineMarkup,
  footerNoteMarkup,
  heroMarkup,
  placeholderBody,
  stepPanelMarkup,
} from '../frame/anatomy';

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
    body: placeholderBody(),
  }),
  stepPanelMarkup({
    id: 'productsPanel',
    step: 2,
    role: 'products',
    title: 'Ürünleri Seç ve Fiyatlandır',
    lead: 'Bağlantılı ürünler grup başlıkları altında; miktar, fire ve satış toplamı aynı tabloda.',
    leadId: 'wholeProductsNote',
    body: placeholderBody(),
  }),
  stepPanelMarkup({
    id: 'wholeProfitabilityPanel',
    step: 3,
    role: 'result',
    title: 'Kârlılık Ayrıntısı',
    lead: 'Satış toplamına kemik geliri dahildir. Kâr, alış ve satış arasındaki farktır; işçilik ayrıca gösterilir.',
    body: placeholderBody(),
  }),
  footerNoteMarkup(
    'Verimora PRO · Üretim, verimlilik ve kârlılık yönetimi. Masaüstü uygulaması internet bağlantısı olmadan çalışır. Başka bilgisayara geçmeden önce JSON yedeğinizi alın.',
  ),
  bottomBarMarkup('printBtn'),
].join('\n');
