import { describe, test } from 'vitest';
import { useAppWindow } from './webkitApp';

const app = useAppWindow();

describe('what a shift’s yield gap is worth, break-even prices and calculations side by side', () => {
  test('from the monthly report to the shift worth least and its worst product', async () => {
    await app().open();
    await app().expectTexts({ '#wholeBreakEvenPrice': '127,91 TL/kg' });
    await app().click('#trackingMonthlyTab');
    await app().expectVisible('#monthlyReportView');
    await app().expectTexts({ '#trackedOperationYieldGap': '+68.600,00 TL' });
    await app().click('#monthlyWorstShiftBtn');
    await app().expectVisible('#trackingResultsContent');
    await app().expectTexts({
      '#dailyResultTitle': '1 Ekim 2025 · Akşam',
      '#resultYieldGapValue': '+2.895,00 TL',
      '#resultOutputsBody tr.gap-worst .gap-value': '-320,00 TL',
    });
    await app().expectAttribute('#resultOutputsBody tr.gap-worst', 'data-product', 'Uçlu Kanat');
  });

  test('the screen’s values saved and compared with themselves', async () => {
    await app().open();
    await app().click('#compareScenariosBtn');
    await app().expectVisible('#scenarioCompareOverlay');
    await app().evaluate(() => {
      const name = document.getElementById('scenarioCompareName') as HTMLInputElement;
      name.value = 'WebKit hesabı';
    });
    await app().click('#scenarioCompareSaveBtn');
    await app().expectTexts({
      '#scenarioCompareStatus': '“WebKit hesabı” kaydedildi ve karşılaştırmaya eklendi.',
      '#scenarioCompareTable thead th:nth-child(3)': 'WebKit hesabı',
    });
  });

  test('a name typed key by key and saved at once is saved whole', async () => {
    const name = 'Kasım fiyatları 98,50 yeni tedarikçi ikinci teklif';
    await app().open();
    await app().click('#compareScenariosBtn');
    await app().expectVisible('#scenarioCompareOverlay');
    await app().click('#scenarioCompareName');
    await app().typeKeys(name);
    await app().click('#scenarioCompareSaveBtn');
    await app().expectTexts({
      '#scenarioCompareStatus': `“${name}” kaydedildi ve karşılaştırmaya eklendi.`,
      '#scenarioCompareTable thead th:nth-child(3)': name,
    });
  });
});
