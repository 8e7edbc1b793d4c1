import type { Page } from '@playwright/test';
import { monthlyOperationStartFigures } from '../publishedFigures';
import {
  expect,
  openApp,
  refuseStoreWrites,
  storedWholePrice,
  test,
  typeInto,
  waitForStored,
} from './serve.fixture';

async function expectFigures(page: Page, figures: Record<string, string>): Promise<void> {
  for (const [id, text] of Object.entries(figures)) {
    await expect(page.locator(`#${id}`), id).toHaveText(text);
  }
}

test.describe('backless breast page', () => {
  const skinOn = {
    backlessSold: '898,7 g',
    backlessFirePercent: '10,13%',
    backlessProductRevenue: '166,26 TL',
    backlessBoneWeight: '101,3 g',
    backlessBoneFact: '1,01 TL',
    backlessPurchaseFact: '136,00 TL',
    backlessSalesFact: '167,27 TL',
    backlessLaborAmountFact: '5,00 TL toplam · 5,00 TL/kg',
    backlessProfitTotalFact: '31,27 TL',
    backlessMarkupFact: '22,99%',
    backlessGrossMarginFact: '18,70%',
    backlessNetMarginFact: '15,71%',
  };
  const skinless = {
    backlessSold: '829,1 g',
    backlessFirePercent: '17,09%',
    backlessProductRevenue: '178,26 TL',
    backlessBoneWeight: '170,9 g',
    backlessBoneFact: '1,71 TL',
    backlessPurchaseFact: '136,00 TL',
    backlessSalesFact: '179,97 TL',
    backlessLaborAmountFact: '5,00 TL toplam · 5,00 TL/kg',
    backlessProfitTotalFact: '43,97 TL',
    backlessMarkupFact: '32,33%',
    backlessGrossMarginFact: '24,43%',
    backlessNetMarginFact: '21,65%',
  };

  test('both sale forms give their published figures', async ({ page }) => {
    await openApp(page);
    await page.locator('#module2Tab').click();
    await expectFigures(page, skinOn);
    await expect(page.locator('#backlessSalePrice')).toHaveValue('185,00');
    await expect(page.locator('#backlessProfitTotalFact')).toHaveClass(/status-positive/);

    await page.locator('#backlessModeSelect').selectOption('skinless');
    await expectFigures(page, skinless);
    await expect(page.locator('#backlessSalePrice')).toHaveValue('215,00');
    await page.locator('#backlessModeSelect').selectOption('skinOn');
    await expectFigures(page, skinOn);
  });

  test('a carton of 10 and its validation', async ({ page }) => {
    await openApp(page);
    await page.locator('#module2Tab').click();
    await page.getByRole('radio', { name: 'Koli Hesabı' }).check();
    await expect(page.locator('#system2Content')).toHaveClass(/batch-mode/);
    await expectFigures(page, {
      backlessProductRevenue: '1.662,60 TL',
      backlessBoneFact: '10,13 TL',
      backlessSalesFact: '1.672,73 TL',
      backlessPurchaseFact: '1.360,00 TL',
      backlessLaborAmountFact: '50,00 TL toplam · 5,00 TL/kg',
      backlessProfitTotalFact: '312,73 TL',
      backlessMarkupFact: '22,99%',
      backlessGrossMarginFact: '18,70%',
      backlessNetMarginFact: '15,71%',
    });
    await typeInto(page, '#backlessItemsPerCarton', '2,5');
    await expect(page.locator('#backlessCartonError')).toBeVisible();
    await expect(page.locator('#backlessItemsPerCarton')).toHaveAttribute('aria-invalid', 'true');
    await typeInto(page, '#backlessItemsPerCarton', '10');
    await expect(page.locator('#backlessCartonError')).toBeHidden();
  });

  test('edit mode: 0,850 kg, fire rate 0 behind the warning, and the errors', async ({ page }) => {
    await openApp(page);
    await page.locator('#module2Tab').click();
    await expect(page.locator('#backlessWeight')).toBeDisabled();
    await page.locator('#backlessEditModeBtn').click();
    await expect(page.locator('#backlessEditModeBtn')).toHaveAttribute('aria-pressed', 'true');

    await typeInto(page, '#backlessWeight', '0,850');
    await expectFigures(page, {
      backlessSold: '763,9 g',
      backlessBoneWeight: '86,1 g',
      backlessProductRevenue: '141,32 TL',
      backlessBoneFact: '0,86 TL',
      backlessSalesFact: '142,18 TL',
      backlessPurchaseFact: '115,60 TL',
      backlessProfitTotalFact: '26,58 TL',
      backlessMarkupFact: '22,99%',
      backlessGrossMarginFact: '18,70%',
      backlessNetMarginFact: '15,71%',
    });
    await typeInto(page, '#backlessWeight', '1,000');

    await page.locator('#backlessFireRate').click();
    await page.keyboard.press('ControlOrMeta+a');
    await page.keyboard.type('0');
    await expect(page.locator('#standardEditWarningOverlay')).toBeVisible();
    await expect(page.locator('#standardEditWarningDescription')).toContainText('fire oranı');
    await page.locator('#standardEditWarningConfirmBtn').click();
    await typeInto(page, '#backlessFireRate', '0');
    await expectFigures(page, {
      backlessBoneWeight: '0,0 g',
      backlessBoneFact: '0,00 TL',
      backlessSalesFact: '185,00 TL',
      backlessProfitTotalFact: '49,00 TL',
      backlessMarkupFact: '36,03%',
      backlessGrossMarginFact: '26,49%',
      backlessNetMarginFact: '23,78%',
    });

    const errorLine = page.locator('#backlessError');
    await typeInto(page, '#backlessFireRate', '101');
    await expect(errorLine).toHaveText('Fire oranı 0 ile 100 arasında olmalı.');
    await expect(page.locator('#backlessFireRate')).toHaveAttribute('aria-invalid', 'true');
    await typeInto(page, '#backlessFireRate', '10,13');
    await typeInto(page, '#backlessWeight', '2,5');
    await expect(errorLine).toHaveText(
      'Ortalama sırtsız göğüs ağırlığı en fazla 2,000 kg olabilir.',
    );
    await typeInto(page, '#backlessWeight', '1');
    await typeInto(page, '#backlessSalePrice', 'abc');
    await expect(errorLine).toContainText('Satış fiyatı');
    await expect(page.locator('#backlessSalePrice')).toHaveAttribute('aria-invalid', 'true');
    await expect(page.locator('#backlessSalesFact')).toHaveText('—');
    expect(await page.locator('#system2Content').innerText()).not.toContain('NaN');
  });
});

test.describe('monthly operation page', () => {
  const initial = monthlyOperationStartFigures;

  test('the initial values give every published figure and card colour', async ({ page }) => {
    await openApp(page);
    await page.locator('#module3Tab').click();
    await expectFigures(page, initial);
    for (const [id, colour] of [
      ['projectionElectricityPerKg', 'cost-green'],
      ['projectionSuppliesPerKg', 'cost-green'],
      ['projectionSalaryPerKg', 'cost-green'],
      ['projectionPieceLaborPerKg', 'cost-orange'],
      ['projectionLaborPerKg', 'cost-orange'],
      ['projectionOverheadPerKg', 'cost-orange'],
    ] as const) {
      await expect(page.locator(`.projection-cost:has(#${id})`)).toHaveClass(new RegExp(colour));
    }
    await expect(page.locator('#projectionWholeTargetKg')).toBeDisabled();
    await expect(page.locator('#addProjectionExpenseBtn')).toBeDisabled();
  });

  test('the labour options change the load and the profit', async ({ page }) => {
    await openApp(page);
    await page.locator('#module3Tab').click();
    await page.locator('#projectionEditModeBtn').click();
    const salaried = page.locator('#projectionSalaryEnabled');
    const perKg = page.locator('#projectionPieceEnabled');

    await salaried.uncheck();
    await expectFigures(page, {
      projectionPieceLaborPerKg: '5,00 TL / kg',
      projectionLaborPerKg: '5,00 TL / kg',
      projectionOverheadPerKg: '5,77 TL / kg',
      projectionFixedCosts: '285.563,05 TL',
      projectionOperatingProfit: '1.231.073,20 TL',
      projectionNetMargin: '16,46%',
    });

    await salaried.check();
    await perKg.uncheck();
    const perKgOff = {
      projectionLaborPerKg: '0,71 TL / kg',
      projectionOverheadPerKg: '1,47 TL / kg',
      projectionFixedCosts: '73.000,00 TL',
      projectionOperatingProfit: '1.443.636,25 TL',
      projectionNetMargin: '19,30%',
    };
    await expectFigures(page, perKgOff);

    await salaried.uncheck();
    await expectFigures(page, {
      projectionLaborPerKg: '0,00 TL / kg',
      projectionOverheadPerKg: '0,77 TL / kg',
      projectionFixedCosts: '38.000,00 TL',
      projectionOperatingProfit: '1.478.636,25 TL',
      projectionNetMargin: '19,77%',
    });

    await salaried.check();
    await perKg.check();
    await typeInto(page, '#projectionPieceWorkers', '0');
    await expectFigures(page, perKgOff);

    await salaried.uncheck();
    await expect(page.locator('#projectionError')).toContainText('ekipte çalışan yok');
  });

  test('an extra expense gets its own card and can be removed', async ({ page }) => {
    await openApp(page);
    await page.locator('#module3Tab').click();
    await page.locator('#projectionEditModeBtn').click();
    await page.locator('#addProjectionExpenseBtn').click();
    const extra = page.locator('#projectionExtraExpenses .projection-extra-field');
    await expect(extra).toHaveCount(1);
    await extra.locator('input[data-extra-field="name"]').fill('Kira');
    await extra.locator('input[data-extra-field="amount"]').fill('10000');
    const card = page.locator('#projectionExtraCosts .projection-cost');
    await expect(card.locator('.projection-cost-label')).toHaveText('Kira');
    await expect(card.locator('.projection-cost-value')).toHaveText('0,20 TL / kg');
    await expectFigures(page, {
      projectionOverheadPerKg: '5,43 TL / kg',
      projectionFixedCosts: '268.672,29 TL',
      projectionOperatingProfit: '1.247.963,96 TL',
      projectionNetMargin: '16,68%',
    });

    await extra.locator('.projection-extra-remove').click();
    await expect(extra).toHaveCount(0);
    await expect(card).toHaveCount(0);
    await expectFigures(page, initial);
  });

  test('follows a change on the backless page', async ({ page }) => {
    await openApp(page);
    await page.locator('#module2Tab').click();
    await page.locator('#backlessModeSelect').selectOption('skinless');
    await page.locator('#module3Tab').click();
    await expectFigures(page, {
      projectionMonthlyRevenue: '7.811.579,36 TL',
      projectionGrossProfit: '1.848.633,85 TL',
      projectionGrossMarkup: '31,00%',
      projectionGrossMargin: '23,67%',
      projectionOperatingProfit: '1.589.961,56 TL',
      projectionNetMargin: '20,35%',
      projectionOverheadPerKg: '5,22 TL / kg',
    });
  });

  test('says why it cannot compute', async ({ page }) => {
    await openApp(page);
    await page.locator('#module3Tab').click();
    await page.locator('#projectionEditModeBtn').click();
    const errorLine = page.locator('#projectionError');
    await typeInto(page, '#projectionWholeTargetKg', '0');
    await typeInto(page, '#projectionBacklessTargetKg', '0');
    await expect(errorLine).toContainText('Toplam aylık hedef 0 kg');
    await expect(page.locator('#projectionOverheadPerKg')).toHaveText('—');

    await typeInto(page, '#projectionWholeTargetKg', '23356,65');
    await typeInto(page, '#projectionBacklessTargetKg', '26.155,96');
    await expect(errorLine).toContainText('Aylık sırtsız göğüs hedefi');
    await expect(page.locator('#projectionBacklessTargetKg')).toHaveAttribute(
      'aria-invalid',
      'true',
    );
    expect(await page.locator('#system3Content').innerText()).not.toContain('NaN');

    await typeInto(page, '#projectionBacklessTargetKg', '26155,96');
    await typeInto(page, '#projectionElectricity', '99999999');
    await expect(page.locator('#projectionProfitCard')).toHaveClass(/negative/);
    await expect(errorLine).toBeHidden();
  });
});

test('the standards say when they cannot be kept, and are kept once writing works again', async ({
  page,
}) => {
  await openApp(page);
  const status = page.locator('#standardsStatus');
  const price = '#partsBody tr[data-product="Kalçalı But"] input[data-field="price"]';
  await expect(status).toHaveText('Standartlar kayıtlı');
  const allowWrites = await refuseStoreWrites(page);
  await typeInto(page, price, '99');
  await expect(status).toHaveText('Değerler saklanamadı');
  await page.locator('#saveDefaultsBtn').click();
  await expect(page.locator('#saveDefaultsBtn')).toBeEnabled();
  await expect(status).toHaveText('Değerler saklanamadı');

  // Nothing is pressed again: both the working and the saved set are retried.
  await allowWrites();
  await expect(status, 'the message goes once both sets are kept').toHaveText(
    'Standartlar kayıtlı',
    { timeout: 30_000 },
  );
  // Leaving the field for the button wrote the price out in full.
  for (const key of ['standards.working', 'standards.saved']) {
    await waitForStored(page, key, (value) => storedWholePrice(value, 'Kalçalı But') === '99,00');
  }
});

test('each costing page shows the break-even purchase price and follows its inputs', async ({
  page,
}) => {
  await openApp(page);
  // (245,225 − 1,845 × 5) ÷ 1,845 = 127,913…: cut to the kuruş, never rounded up.
  await expect(page.locator('#wholeBreakEvenPrice')).toHaveText('127,91 TL/kg');
  await page.locator('#editModeBtn').click();
  await typeInto(page, '#wholeLaborPerKg', '0');
  await expect(page.locator('#wholeBreakEvenPrice')).toHaveText('132,91 TL/kg');
  await typeInto(page, '#wholeLaborPerKg', '500');
  await expect(page.locator('#wholeBreakEvenPrice')).toHaveText('—');
  await typeInto(page, '#wholeLaborPerKg', '5');

  await page.locator('#module2Tab').click();
  await expect(page.locator('#backlessBreakEvenPrice')).toHaveText('162,27 TL/kg');

  await page.locator('#module3Tab').click();
  // 156,8589… and 184,0947…: each with the other input's price held.
  await expect(page.locator('#projectionWholeBreakEven')).toHaveText('156,85 TL/kg');
  await expect(page.locator('#projectionBacklessBreakEven')).toHaveText('184,09 TL/kg');
  await page.locator('#projectionEditModeBtn').click();
  await typeInto(page, '#projectionWholeTargetKg', '0');
  await expect(page.locator('#projectionWholeBreakEven')).toHaveText('—');
});

test('saved calculations compare side by side with their differences to the first', async ({
  page,
}) => {
  await openApp(page);
  await page.locator('#compareScenariosBtn').click();
  const dialog = page.locator('#scenarioCompareOverlay');
  await expect(dialog).toBeVisible();
  await expect(page.locator('#scenarioCompareStatus')).toContainText('Henüz kayıtlı senaryo yok');
  await page.locator('#scenarioCompareName').fill('Başlangıç fiyatları');
  await page.locator('#scenarioCompareSaveBtn').click();
  await expect(page.locator('#scenarioCompareStatus')).toHaveText(
    '“Başlangıç fiyatları” kaydedildi ve karşılaştırmaya eklendi.',
  );
  const table = page.locator('#scenarioCompareTable');
  await expect(table.locator('thead th')).toHaveText([
    'Kalem',
    'Ekrandaki değerler',
    'Başlangıç fiyatları',
  ]);
  // The same values: nothing differs.
  await expect(table.locator('.compare-change')).toHaveCount(0);
  await page.keyboard.press('Escape');
  await expect(dialog).toBeHidden();

  await page.locator('#editModeBtn').click();
  await typeInto(page, '#buyPrice', '108');
  await page.locator('#compareScenariosBtn').click();
  const purchase = table.locator('tbody tr', { hasText: 'Alış' }).first();
  await expect(purchase.locator('td')).toHaveText(['199,26 TL', '190,04 TL-9,23 TL']);
  await expect(purchase.locator('.compare-change')).toHaveClass(/better/);

  await page.locator('#scenarioCompareName').fill('Pahalı piliç');
  await page.locator('#scenarioCompareSaveBtn').click();
  await expect(table.locator('thead th')).toHaveText([
    'Kalem',
    'Ekrandaki değerler',
    'Başlangıç fiyatları',
    'Pahalı piliç',
  ]);
  // Unticking the screen's values makes the first saved calculation the base.
  await page.locator('#scenarioCompareChoices input[value="working"]').uncheck();
  await expect(table.locator('thead th.compare-base')).toHaveText('Başlangıç fiyatları');
  await expect(purchase.locator('.compare-change.worse')).toHaveText('+9,23 TL');
  await expect(page.locator('#scenarioComparePrintBtn')).toBeEnabled();
  // The two kinds of break-even price say which each is.
  await expect(table.locator('tbody th, tbody td:first-child')).toContainText([
    'Başabaş alış fiyatı · bir piliç için',
    'Başabaş alış fiyatı · bir adet için',
    'Başabaş alış fiyatı · Bütün Piliç · ay için',
    'Başabaş alış fiyatı · Sırtsız Göğüs · ay için',
  ]);

  // A long comparison left scrolled down opens at its top again.
  await page.setViewportSize({ width: 900, height: 700 });
  await dialog.evaluate((overlay) => {
    overlay.scrollTop = overlay.scrollHeight;
  });
  await page.keyboard.press('Escape');
  await expect(dialog).toBeHidden();
  await page.locator('#compareScenariosBtn').click();
  await expect(page.locator('#scenarioCompareTitle')).toBeInViewport();
  await expect(page.locator('#scenarioCompareCloseBtn')).toBeFocused();
});

test('a long name typed fast and saved at once is saved whole', async ({ page }) => {
  const name = 'Kasım fiyatları 98,50 – yeni tedarikçi, ikinci teklif';
  await openApp(page);
  await page.locator('#compareScenariosBtn').click();
  await page.locator('#scenarioCompareName').click();
  await page.keyboard.type(name);
  await page.locator('#scenarioCompareSaveBtn').click();
  await expect(page.locator('#scenarioCompareStatus')).toHaveText(
    `“${name}” kaydedildi ve karşılaştırmaya eklendi.`,
  );
  await expect(page.locator('#scenarioCompareTable thead th')).toHaveText([
    'Kalem',
    'Ekrandaki değerler',
    name,
  ]);
  // Kept under that name: a fresh start lists it.
  await page.keyboard.press('Escape');
  await openApp(page);
  await page.locator('#compareScenariosBtn').click();
  await expect(page.locator('#scenarioCompareChoices')).toContainText(name);
});

test('a saved calculation is renamed and deleted in the comparison', async ({ page }) => {
  await openApp(page);
  await page.locator('#compareScenariosBtn').click();
  const status = page.locator('#scenarioCompareStatus');
  for (const name of ['Ekim fiyatları', 'Kasım fiyatları']) {
    await page.locator('#scenarioCompareName').fill(name);
    await page.locator('#scenarioCompareSaveBtn').click();
    await expect(status).toHaveText(`“${name}” kaydedildi ve karşılaştırmaya eklendi.`);
  }
  const item = (name: string) => page.locator('.scenario-compare-item', { hasText: name });

  await item('Ekim fiyatları')
    .getByRole('button', { name: '“Ekim fiyatları” adını değiştir' })
    .click();
  const rename = page.getByRole('textbox', { name: '“Ekim fiyatları” için yeni ad' });
  await expect(rename).toBeFocused();
  // A name another calculation holds is refused, and Escape leaves the renaming, not the dialog.
  await rename.fill('Kasım fiyatları');
  await rename.press('Enter');
  await expect(status).toHaveText(
    '“Kasım fiyatları” adlı bir senaryo zaten var. Başka bir ad yazın.',
  );
  await rename.press('Escape');
  await expect(page.locator('#scenarioCompareOverlay')).toBeVisible();
  await expect(rename).toBeHidden();

  await item('Ekim fiyatları')
    .getByRole('button', { name: '“Ekim fiyatları” adını değiştir' })
    .click();
  await rename.fill('Ekim 2026 fiyatları');
  await rename.press('Enter');
  await expect(status).toHaveText('“Ekim fiyatları” artık “Ekim 2026 fiyatları” adını taşıyor.');
  await expect(page.locator('#scenarioCompareTable thead th')).toContainText([
    'Ekim 2026 fiyatları',
  ]);

  // Deleting asks once more on the button itself.
  const remove = item('Kasım fiyatları').getByRole('button', {
    name: '“Kasım fiyatları” senaryosunu sil',
  });
  await remove.click();
  await expect(remove).toHaveText('Silinsin mi? Evet');
  await remove.click();
  await expect(status).toHaveText('“Kasım fiyatları” silindi.');
  await expect(item('Kasım fiyatları')).toHaveCount(0);

  // Both changes are kept.
  await page.keyboard.press('Escape');
  await openApp(page);
  await page.locator('#compareScenariosBtn').click();
  await expect(page.locator('.scenario-compare-item')).toHaveText([/^Ekim 2026 fiyatları/]);
});

test('an amount typed with thousands points is explained beside its field until corrected', async ({
  page,
}) => {
  // Four fields on three pages, typed key by key; a busy machine needs more than half a minute.
  test.setTimeout(120_000);
  await openApp(page);
  // Each field: its page, whether edit mode must open it, a grouped text with its note, the
  // same value as the parser reads it, and a figure that follows the field.
  for (const [tab, editButton, field, grouped, hint, asRead, figure] of [
    [
      '#module1Tab',
      null,
      'input[aria-label="Satış fiyatı TL/kg 1"]',
      '1.850',
      '1,85 olarak okundu. Bin sekiz yüz elli için 1850 yazın.',
      '1,85',
      '#partsBody tr[data-product="Kalçalı But"] [data-revenue]',
    ],
    [
      '#module2Tab',
      null,
      '#backlessSalePrice',
      '1.250.000',
      'Okunamadı: nokta binlik ayırıcı olarak okunmaz. Bir milyon iki yüz elli bin için 1250000 yazın.',
      null,
      '#backlessError',
    ],
    [
      '#module3Tab',
      '#projectionEditModeBtn',
      '#projectionWholeTargetKg',
      '22.000',
      '22 olarak okundu. Yirmi iki bin için 22000 yazın.',
      '22',
      '#projectionMonthlyKg',
    ],
    [
      '#module3Tab',
      null,
      '#projectionElectricity',
      '16.500',
      '16,5 olarak okundu. On altı bin beş yüz için 16500 yazın.',
      '16,5',
      '#projectionElectricityPerKg',
    ],
  ] as const) {
    await page.locator(tab).click();
    if (editButton !== null) await page.locator(editButton).click();
    const input = page.locator(field);
    const note = page.locator(`${field} ~ .thousands-hint, :has(> ${field}) ~ .thousands-hint`);
    await typeInto(page, field, grouped);
    await expect(note, grouped).toBeVisible();
    await expect(note, grouped).toHaveText(hint);
    await expect(input, grouped).toHaveAccessibleDescription(hint);
    await expect(input, 'the field keeps what was typed').toHaveValue(grouped);
    if (asRead === null) {
      // Unreadable as before: the field is marked and the error line names it.
      await expect(input, grouped).toHaveAttribute('aria-invalid', 'true');
      await expect(page.locator(figure), grouped).toHaveText(/^Okunamayan değer: /);
    } else {
      // The figure is the one the value as read gives: the note changes no reading.
      const shown = await page.locator(figure).textContent();
      await typeInto(page, field, asRead);
      await expect(note, asRead).toBeHidden();
      await expect(page.locator(figure), asRead).toHaveText(shown ?? '');
    }
    await typeInto(page, field, grouped.replaceAll('.', ''));
    await expect(note, 'the note goes once the text is corrected').toBeHidden();
    await expect(input).toHaveAccessibleDescription('');
  }
});
