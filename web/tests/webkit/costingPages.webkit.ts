import { describe, expect, test } from 'vitest';
import { monthlyOperationStartFigures, wholeChickenStartFigures } from '../publishedFigures';
import { useAppWindow } from './webkitApp';

const app = useAppWindow();

/** `#id` selectors for a table of figures keyed by element id. */
const byIds = (figures: Record<string, string>): Record<string, string> =>
  Object.fromEntries(Object.entries(figures).map(([id, text]) => [`#${id}`, text]));

const productCell = (label: string, cell: string) =>
  `#partsBody tr[data-product="${label}"] [${cell}]`;

describe('the three costing pages start with their published figures', () => {
  test('whole chicken: the page after the splash, its product table and profit', async () => {
    await app().open();
    expect(
      await app().evaluate(() => typeof (window as { verimoraHost?: unknown }).verimoraHost),
    ).toBe('object');
    await app().expectVisible('#system1Content');
    await app().expectAttribute('#module1Tab', 'aria-selected', 'true');

    const rows: Record<string, string> = {};
    for (const [label, total, percent] of [
      ['Kalçalı But', '71,25 TL', '40,65%'],
      ['Uçlu Kanat', '28,00 TL', '9,49%'],
      ['Çorbalık', '3,75 TL', '6,78%'],
      ['Kemiksiz Derisiz Göğüs', '140,83 TL', '35,50%'],
    ] as const) {
      rows[productCell(label, 'data-revenue')] = total;
      rows[productCell(label, 'data-output-percent')] = percent;
    }
    rows[productCell('Kemiksiz Derisiz Göğüs', 'data-loss-value')] = '140 g';
    await app().expectTexts(rows);
    await app().expectTexts(
      byIds({ ...wholeChickenStartFigures, standardsStatus: 'Standartlar kayıtlı' }),
    );
    await app().expectClass('#profitAfterLaborFact', 'status-positive');
    await app().expectVisible('#error', false);
  });

  test('backless breast: both sale forms, switched from the drop-down list', async () => {
    const skinOn = byIds({
      backlessSold: '898,7 g',
      backlessFirePercent: '10,13%',
      backlessProductRevenue: '166,26 TL',
      backlessBoneWeight: '101,3 g',
      backlessSalesFact: '167,27 TL',
      backlessPurchaseFact: '136,00 TL',
      backlessLaborAmountFact: '5,00 TL toplam · 5,00 TL/kg',
      backlessProfitTotalFact: '31,27 TL',
      backlessMarkupFact: '22,99%',
      backlessGrossMarginFact: '18,70%',
      backlessNetMarginFact: '15,71%',
    });
    await app().open();
    await app().click('#module2Tab');
    await app().expectVisible('#system2Content');
    await app().expectVisible('#system1Content', false);
    await app().expectTexts(skinOn);
    await app().expectValue('#backlessSalePrice', '185,00');

    await app().selectOption('#backlessModeSelect', 'skinless');
    await app().expectTexts(
      byIds({
        backlessSold: '829,1 g',
        backlessFirePercent: '17,09%',
        backlessProductRevenue: '178,26 TL',
        backlessBoneWeight: '170,9 g',
        backlessSalesFact: '179,97 TL',
        backlessProfitTotalFact: '43,97 TL',
        backlessMarkupFact: '32,33%',
        backlessGrossMarginFact: '24,43%',
        backlessNetMarginFact: '21,65%',
      }),
    );
    await app().expectValue('#backlessSalePrice', '215,00');
    await app().selectOption('#backlessModeSelect', 'skinOn');
    await app().expectTexts(skinOn);
  });

  test('monthly operation: every figure of the initial plan', async () => {
    await app().open();
    await app().click('#module3Tab');
    await app().expectVisible('#system3Content');
    await app().expectTexts(byIds(monthlyOperationStartFigures));
    await app().expectState('#projectionWholeTargetKg', 'disabled', (state) => !state.enabled);
    await app().expectVisible('#projectionError', false);
  });
});

describe('an amount typed with thousands points on a costing page', () => {
  test('is explained beside the field until corrected', async () => {
    const price = 'input[aria-label="Satış fiyatı TL/kg 1"]';
    const note = '#partsBody tr[data-product="Kalçalı But"] .price-cell .thousands-hint';
    await app().open();
    await app().typeInto(price, '1.850');
    await app().expectText(note, '1,85 olarak okundu. Bin sekiz yüz elli için 1850 yazın.');
    await app().expectVisible(note);
    await app().expectText('#partsBody tr[data-product="Kalçalı But"] [data-revenue]', '1,39 TL');
    await app().typeInto(price, '1850');
    await app().expectVisible(note, false);
    await app().expectValue(price, '1850');
  });
});
