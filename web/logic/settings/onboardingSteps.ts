// The four steps of the start-up guide, in the order a new plant sets the program up.

export interface OnboardingStep {
  readonly title: string;
  readonly description: string;
  readonly tip: string;
  /** Line drawing for the picture tile: SVG path data on a 48 × 48 grid. */
  readonly drawing: readonly string[];
}

export const onboardingSteps: readonly OnboardingStep[] = [
  {
    title: 'Ürünlerinizi fiyatlandırın',
    description:
      'Bütün Piliç ve Sırtsız Göğüs ekranlarında alış fiyatını, ağırlığı, ürün miktarlarını ve satış fiyatlarını girin. Kâr ve kâr marjı siz yazarken hesaplanır.',
    tip: 'Standart üretim değerlerini değiştirmek için önce Değerleri düzenle düğmesine basın.',
    // A price tag.
    drawing: [
      'M6 24 24 6h16a2 2 0 0 1 2 2v16L24 42a2 2 0 0 1-3 0L6 27a2 2 0 0 1 0-3Z',
      'M32 14a2 2 0 1 0 4 0a2 2 0 1 0-4 0',
      'M19 25h10M24 20v10',
    ],
  },
  {
    title: 'Standartlarınızı kaydedin',
    description:
      "Değerleriniz hazır olduğunda Standartları Kaydet'e basın. Günlük kayıtlar beklenen ürün çıkışlarını bu standartlardan alır.",
    tip: 'Varsayılanlara Dön kayıtlı standartlarınızı geri yükler; üretim kayıtlarını silmez.',
    // A document with a check mark.
    drawing: [
      'M12 6h18l8 8v28a2 2 0 0 1-2 2H12a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2Z',
      'M30 6v8h8',
      'M17 29l5 5 10-11',
    ],
  },
  {
    title: 'Ayı planlayın',
    description:
      'Aylık Operasyon ekranında aylık hedefleri ve giderleri girin; kilogram başına gider yükünü ve operasyon kârını görün.',
    tip: 'Aylık Operasyon kendi işçilik ayarlarını kullanır; ürün ekranlarındaki işçilik tutarı buraya taşınmaz.',
    // A month calendar.
    drawing: [
      'M8 12h32a2 2 0 0 1 2 2v26a2 2 0 0 1-2 2H8a2 2 0 0 1-2-2V14a2 2 0 0 1 2-2Z',
      'M6 20h36M16 7v9M32 7v9',
      'M13 27h4M22 27h4M31 27h4M13 34h4M22 34h4',
    ],
  },
  {
    title: 'Üretimi kaydedin ve izleyin',
    description:
      "Günlük Veri Girişi'nde vardiyanın giriş ağırlığını ve tartılan ürünleri girin. Kayıtlar ve Raporlar ekranlarında günü, ayı ve yılı inceleyin.",
    tip: 'Yardım düğmesi her ekranın kurallarını ve formüllerini açıklar.',
    // A bar chart with a trend line.
    drawing: ['M6 42h36', 'M11 42V30M20 42V24M29 42V28M38 42V16', 'M9 22l10-8 9 5 12-10'],
  },
];
