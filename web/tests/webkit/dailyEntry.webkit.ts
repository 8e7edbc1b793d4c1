import { Key } from 'selenium-webdriver';
import { describe, test } from 'vitest';
import { awaitedStatus, dailyStartRows } from '../publishedFigures';
import { useAppWindow } from './webkitApp';

const app = useAppWindow();

const productField = (label: string): string => `input[aria-label="${label} gerçek kilogram"]`;

/** Group, product, expected, entered, difference, status: as the comparison table shows them. */
type Row = [string, string, string, string, string, string];

async function expectRows(rows: Row[]): Promise<void> {
  await app().expectTableRows('#dailyOutputsBody tr', rows, { 5: '[data-status]' });
}

async function expectTotals(input: string, expected: string, output: string): Promise<void> {
  await app().expectTexts({
    '#dailyTotalInput': input,
    '#dailyExpectedTotal': expected,
    '#dailyTotalOutput': output,
  });
}

const awaited = awaitedStatus;
const startRows = dailyStartRows;

describe('daily entry: typed amounts, the comparison and the totals', () => {
  test('amounts typed per product fill their rows and the recorded output', async () => {
    await app().open();
    await app().click('#trackingEntryTab');
    await app().expectVisible('#trackingEntryContent');
    await app().expectValue('#dailyWholeKg', '700');
    await app().expectValue('#dailyBacklessKg', '300');
    await expectRows(startRows);
    await expectTotals('1.000,000 kg', '1.000,000 kg', '0,000 kg');
    await app().expectTexts({ '#dailyScore': '—', '#dailyOverall': 'Eksik veri' });

    await app().typeInto(productField('Kalçalı But'), '12,5');
    await expectRows([
      ['But Grubu', 'Kalçalı But', '284,553 kg', '12,500 kg', '-272,053 kg', 'Girildi'],
      ...startRows.slice(1),
    ]);
    await expectTotals('1.000,000 kg', '1.000,000 kg', '12,500 kg');

    // A product outside the recipe counts in the output only; the field keeps the focus.
    await app().typeInto(productField('Baget'), '10');
    await app().expectFocused(productField('Baget'));
    await expectRows([
      ['But Grubu', 'Kalçalı But', '284,553 kg', '12,500 kg', '-272,053 kg', 'Girildi'],
      ['But Grubu', 'Baget', '—', '10,000 kg', '—', 'Karşılaştırma yok'],
      ...startRows.slice(1),
    ]);
    await expectTotals('1.000,000 kg', '1.000,000 kg', '22,500 kg');
  });

  test('either decimal mark reads, a unit is refused, cleared weights read as zero', async () => {
    await app().open();
    await app().click('#trackingEntryTab');
    const field = productField('Kalçalı But');
    for (const [text, entered, status, invalid, output] of [
      ['500,5', '500,500 kg', 'Girildi', 'false', '500,500 kg'],
      ['500.5', '500,500 kg', 'Girildi', 'false', '500,500 kg'],
      ['500,5 kg', '—', 'Geçersiz miktar', 'true', '0,000 kg'],
    ] as const) {
      await app().typeInto(field, text);
      await app().expectValue(field, text);
      await app().expectTexts({
        '#dailyOutputsBody tr:first-child td:nth-child(4)': entered,
        '#dailyOutputsBody tr:first-child [data-status]': status,
        '#dailyTotalOutput': output,
      });
      await app().expectAttribute(field, 'aria-invalid', invalid);
    }
    await app().expectText(
      '#dailyNoteLine',
      'Geçersiz miktarları düzeltin. Kilogramı sıfır veya pozitif bir sayı olarak yazın.',
    );

    await app().typeInto(field, '');
    await app().typeInto(productField('Kemik'), '80');
    await app().typeInto('#dailyWholeKg', '');
    await app().typeInto('#dailyBacklessKg', '');
    await expectRows(
      startRows.map(([group, product]) => {
        const bone = product === 'Kemik';
        return [
          group,
          product,
          '0,000 kg',
          bone ? '80,000 kg' : '—',
          bone ? '80,000 kg' : '—',
          bone ? 'Girildi' : awaited,
        ];
      }),
    );
    await expectTotals('0,000 kg', '0,000 kg', '80,000 kg');
  });
});

describe('daily entry: amounts typed with thousands points', () => {
  test('are explained beside their fields, and saving them asks first', async () => {
    const hint = '1,85 olarak okundu. Bin sekiz yüz elli için 1850 yazın.';
    const productNote = '.daily-product-field:has([data-product="Kalçalı But"]) .thousands-hint';
    await app().open();
    await app().click('#trackingEntryTab');
    await app().typeInto('#dailyWholeKg', '1.850');
    await app().typeInto(productField('Kalçalı But'), '1.850');
    await app().expectTexts({
      '#dailyWholeKgThousandsHint': hint,
      [productNote]: hint,
      '#dailyTotalInput': '301,850 kg',
    });
    await app().expectVisible(productNote);
    await app().expectAttribute('#dailyWholeKg', 'aria-describedby', 'dailyWholeKgThousandsHint');

    const ask = async (): Promise<void> => {
      await app().click('#saveDailyRecordBtn');
      await app().expectVisible('#dailyConfirmOverlay');
      await app().expectTexts({
        '#dailyConfirmTitle': 'Binlik ayırıcı olabilir',
        '#dailyConfirmItems li:nth-child(1)': 'İri Piliç Girişi: 1.850 → 1,85 kg',
        '#dailyConfirmItems li:nth-child(2)': 'Kalçalı But: 1.850 → 1,85 kg',
        '#dailyConfirmCancelBtn': 'Düzelt',
        '#dailyConfirmAcceptBtn': 'Böyle Kaydet',
      });
      await app().expectFocused('#dailyConfirmCancelBtn');
    };
    // "Düzelt" and Escape keep the form as typed, and nothing is saved.
    await ask();
    await app().click('#dailyConfirmCancelBtn');
    await app().expectVisible('#dailyConfirmOverlay', false);
    await app().expectFocused('#dailyWholeKg');
    await ask();
    await app().press(Key.ESCAPE);
    await app().expectVisible('#dailyConfirmOverlay', false);
    await app().expectVisible('#dailySavedNotice', false);
    await app().expectValue('#dailyWholeKg', '1.850');
    await app().expectValue(productField('Kalçalı But'), '1.850');

    // "Böyle Kaydet" goes on to the page's usual question about the missing products.
    await ask();
    await app().click('#dailyConfirmAcceptBtn');
    await app().expectText('#dailyConfirmTitle', 'Emin misiniz?');
    await app().expectVisible('#dailyConfirmItems', false);
    await app().click('#dailyConfirmAcceptBtn');
    await app().expectText(
      '#dailySavedText',
      'Kayıt saklandı: 11 Kasım 2026 · Gündüz · 301,850 kg giriş · puansız (eksik ürün kaydı).',
    );
    await app().expectVisible('#dailyWholeKgThousandsHint', false);
  });
});
