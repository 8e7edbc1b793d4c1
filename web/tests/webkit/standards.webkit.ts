import { describe, test } from 'vitest';
import { Key } from 'selenium-webdriver';
import { useAppWindow } from './webkitApp';

const app = useAppWindow();

const quantity = '#partsBody tr[data-product="Kalçalı But"] .recipe-input';
const breastLoss = '#partsBody tr[data-product="Kemiksiz Derisiz Göğüs"] [data-loss-value]';
const warning = '#standardEditWarningOverlay';
const status = '#standardsStatus';

/** The Kalçalı But grams in a stored standards set. */
const kalcaliGrams = (stored: unknown): unknown =>
  (stored as { values?: { whole?: { quantities?: Record<string, unknown> } } } | null)?.values
    ?.whole?.quantities?.['Kalçalı But'];

describe('a standard quantity behind its warning, saved, kept and reset', () => {
  test('the warning holds the keystroke until "Yine de Düzenle"', async () => {
    await app().open();
    await app().expectState(quantity, 'disabled before edit mode', (state) => !state.enabled);
    await app().click('#editModeBtn');
    await app().expectAttribute('#editModeBtn', 'aria-pressed', 'true');
    await app().expectVisible('#editModeStatus');

    await app().click(quantity);
    await app().typeKeys('1');
    await app().expectVisible(warning);
    await app().expectTexts({
      '#standardEditWarningTitle': 'Standart üretim değerini değiştiriyorsunuz',
      '#standardEditWarningDescription':
        'Kalçalı But miktarı (750 g) bir standart üretim değeridir; günlük kayıtlarda beklenen ürün miktarları bu değerden hesaplanır.',
    });
    await app().expectFocused('#standardEditWarningCancelBtn');
    await app().click('#standardEditWarningCancelBtn');
    await app().expectVisible(warning, false);
    await app().expectValue(quantity, '750');
    await app().expectFocused(quantity);

    // Escape is "Vazgeç" too.
    await app().typeKeys('1');
    await app().expectVisible(warning);
    await app().press(Key.ESCAPE);
    await app().expectVisible(warning, false);
    await app().expectValue(quantity, '750');

    await app().typeKeys('1');
    await app().click('#standardEditWarningConfirmBtn');
    await app().expectVisible(warning, false);
    await app().expectFocused(quantity);
    await app().expectValue(quantity, '750');
    await app().typeInto(quantity, '700');
    await app().expectValue(quantity, '700');
    await app().expectTexts({ [breastLoss]: '190 g', [status]: 'Kaydedilmemiş değişiklik var' });
    await app().expectClass(status, 'pending');
    await app().expectVisible(warning, false);
  });

  test('"Standartları Kaydet", a reload, and "Varsayılanlara Dön"', async () => {
    await app().open();
    await app().click('#editModeBtn');
    await app().click(quantity);
    await app().typeKeys('1');
    await app().click('#standardEditWarningConfirmBtn');
    await app().typeInto(quantity, '700');
    await app().expectTexts({ [breastLoss]: '190 g', [status]: 'Kaydedilmemiş değişiklik var' });

    await app().click('#saveDefaultsBtn');
    await app().expectText(status, 'Standartlar kayıtlı');
    await app().expectClass(status, 'pending', false);
    await app().expectStored('standards.saved', '700', kalcaliGrams);

    // A later change is kept as working values, apart from the saved standards.
    await app().typeInto(quantity, '720');
    await app().expectTexts({ [breastLoss]: '170 g', [status]: 'Kaydedilmemiş değişiklik var' });
    await app().expectStored('standards.working', '720', kalcaliGrams);
    await app().reload();
    await app().expectValue(quantity, '720');
    await app().expectTexts({ [breastLoss]: '170 g', [status]: 'Kaydedilmemiş değişiklik var' });

    await app().click('#resetBtn');
    await app().expectValue(quantity, '700');
    await app().expectTexts({ [breastLoss]: '190 g', [status]: 'Standartlar kayıtlı' });
    await app().expectStored('standards.working', '700', kalcaliGrams);
    await app().reload();
    await app().expectValue(quantity, '700');
    await app().expectTexts({ [breastLoss]: '190 g', [status]: 'Standartlar kayıtlı' });
  });
});
