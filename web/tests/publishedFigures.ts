/**
 * What the pages show at start with the initial values and the sample year, as both browser
 * lanes check it: element id (or table row) to the exact text.
 */

/** The whole chicken page's profit block and bone figures. */
export const wholeChickenStartFigures: Readonly<Record<string, string>> = {
  boneWeightValue: '140 g',
  bonePercentValue: '7,59%',
  boneRevenueFact: '1,40 TL',
  wholeQuantityTotal: '1.845 g',
  totalFireValue: '140 g',
  productSaleTotal: '245,23 TL',
  wholePurchaseFact: '190,04 TL',
  wholeSalesFact: '245,23 TL',
  wholeLaborAmountFact: '9,23 TL toplam · 5,00 TL/kg',
  profitAfterLaborFact: '55,19 TL',
  laborMarkupFact: '29,04%',
  laborMarginFact: '22,51%',
  wholeNetMarginFact: '18,74%',
  boneSourceCount: '1 kalem',
};

/** The monthly operation page's projection. */
export const monthlyOperationStartFigures: Readonly<Record<string, string>> = {
  projectionElectricityPerKg: '0,36 TL / kg',
  projectionSuppliesPerKg: '0,40 TL / kg',
  projectionSalaryPerKg: '0,71 TL / kg',
  projectionPieceLaborPerKg: '3,75 TL / kg',
  projectionLaborPerKg: '4,46 TL / kg',
  projectionOverheadPerKg: '5,22 TL / kg',
  projectionMonthlyKg: '49.512,610 kg',
  projectionPurchaseCost: '5.962.945,51 TL',
  projectionMonthlyRevenue: '7.479.581,76 TL',
  projectionGrossProfit: '1.516.636,25 TL',
  projectionGrossMarkup: '25,43%',
  projectionGrossMargin: '20,28%',
  projectionFixedCosts: '258.672,29 TL',
  projectionOperatingProfit: '1.257.963,96 TL',
  projectionNetMargin: '16,82%',
};

/** Group, product, expected, entered, difference, status: a row of the daily comparison. */
export type ComparisonRow = [string, string, string, string, string, string];

export const awaitedStatus = 'Giriş bekleniyor';

/** The daily entry's comparison for 700 kg and 300 kg with nothing typed yet. */
export const dailyStartRows: ComparisonRow[] = [
  ['But Grubu', 'Kalçalı But', '284,553 kg', '—', '—', awaitedStatus],
  ['Kanat Grubu', 'Uçlu Kanat', '66,396 kg', '—', '—', awaitedStatus],
  ['Göğüs Grubu', 'Kemiksiz Derili Göğüs', '269,610 kg', '—', '—', awaitedStatus],
  ['Göğüs Grubu', 'Kemiksiz Derisiz Göğüs', '248,509 kg', '—', '—', awaitedStatus],
  ['Göğüs Grubu', 'Çorbalık', '47,425 kg', '—', '—', awaitedStatus],
  ['Fire', 'Kemik', '83,507 kg', '—', '—', awaitedStatus],
];

/** The products of the published record of 1 October 2025 against its recipe. */
export const publishedRecordRows: ComparisonRow[] = [
  ['But Grubu', 'Kalçalı But', '241 kg', '248 kg', '+7 kg', 'İyi işçilik'],
  ['Kanat Grubu', 'Uçlu Kanat', '76 kg', '74 kg', '-2 kg', 'Orta işçilik'],
  ['Göğüs Grubu', 'Kemiksiz Derili Göğüs', '265 kg', '276 kg', '+11 kg', 'İyi işçilik'],
  ['Göğüs Grubu', 'Çorbalık', '96 kg', '92 kg', '-4 kg', 'İyi işçilik'],
  ['Sırtsız Göğüs', 'Kemiksiz Derili Göğüs', '153 kg', '156 kg', '+3 kg', 'İyi işçilik'],
  ['Kemik / Fire', 'Kemik / Fire', '76 kg', '73 kg', '-3 kg', 'İyi işçilik'],
];

/** Each row's difference of the 1 October 2025 record valued at the initial sale prices. */
export const publishedRecordGapValues = [
  '+665,00 TL',
  '-320,00 TL',
  '+2.145,00 TL',
  '-120,00 TL',
  '+555,00 TL',
  '-30,00 TL',
];

/** What a shift of 700 kg large chicken and 300 kg backless breast gives, as a plant types it. */
export const typedFullDay: readonly (readonly [label: string, amount: string])[] = [
  ['Kalçalı But', '290'],
  ['Uçlu Kanat', '66,4'],
  ['Kemiksiz Derili Göğüs', '269,6'],
  ['Kemiksiz Derisiz Göğüs', '250'],
  ['Çorbalık', '45'],
  ['Kemik', '79'],
];
