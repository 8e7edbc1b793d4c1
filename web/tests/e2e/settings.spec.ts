import type { Page } from '@playwright/test';
import {
  expect,
  openApp,
  refuseStoreWrites,
  storedValue,
  test,
  typeInto,
  waitForStored,
} from './serve.fixture';
import { publishedDay, saveShift, showMonth } from './shifts';

async function openSettings(page: Page): Promise<void> {
  await page.locator('#headerSettingsBtn').click();
  await expect(page.locator('#settingsOverlay')).toHaveClass(/\bopen\b/);
}

const looks = (page: Page) =>
  page.evaluate(() => ({
    scaled: document.body.classList.contains('font-scale-active'),
    zoom: getComputedStyle(document.body).zoom,
    bodyText: getComputedStyle(document.body).fontSize,
    buttonHeight: document.getElementById('headerSettingsBtn')?.getBoundingClientRect().height,
  }));

test('font size and zoom change nothing until saved, then stay across a restart', async ({
  page,
}) => {
  await openApp(page);
  const before = await looks(page);
  expect(before).toMatchObject({ scaled: false, zoom: '1', bodyText: '14px' });

  await openSettings(page);
  const status = page.locator('#settingsSaveStatus');
  const save = page.locator('#settingsSaveBtn');
  await expect(page.locator('#uiScaleSelect')).toHaveValue('normal');
  await expect(page.locator('#uiZoomSelect')).toHaveValue('normal');
  await expect(page.locator('#startModuleSelect')).toHaveValue('last');
  await expect(save).toBeDisabled();
  await expect(status).toBeHidden();

  await page.locator('#uiScaleSelect').selectOption('large');
  await page.locator('#uiZoomSelect').selectOption('zoom116');
  await expect(status).toHaveText('Kaydedilmemiş değişiklikler var.');
  await expect(status).toHaveClass(/\bdirty\b/);
  await expect(save).toBeEnabled();
  expect(await looks(page)).toEqual(before);

  // Choosing the saved value again is no change at all.
  await page.locator('#uiZoomSelect').selectOption('normal');
  await page.locator('#uiScaleSelect').selectOption('normal');
  await expect(save).toBeDisabled();
  await expect(status).toBeHidden();

  await page.locator('#uiScaleSelect').selectOption('large');
  await page.locator('#uiZoomSelect').selectOption('zoom116');
  await save.click();
  await expect(status).toHaveText('Ayarlar kaydedildi.');
  await expect(status).not.toHaveClass(/\bdirty\b/);
  await expect(save).toBeDisabled();
  const after = await looks(page);
  expect(after).toMatchObject({ scaled: true, zoom: '1.16', bodyText: '15.96px' });

  await page.locator('#settingsCloseBtn').click();
  await expect(page.locator('#settingsOverlay')).toBeHidden();

  await openApp(page);
  expect(await looks(page)).toEqual(after);
  await openSettings(page);
  await expect(page.locator('#uiScaleSelect')).toHaveValue('large');
  await expect(page.locator('#uiZoomSelect')).toHaveValue('zoom116');
  await expect(status).toBeHidden();
});

test('refused settings are said so, retried, and reported saved once kept', async ({ page }) => {
  await openApp(page);
  await openSettings(page);
  const status = page.locator('#settingsSaveStatus');
  const allowWrites = await refuseStoreWrites(page);
  await page.locator('#uiScaleSelect').selectOption('large');
  await page.locator('#settingsSaveBtn').click();
  await expect(status).toHaveText(
    'Ayarlar uygulandı ancak saklanamadı; program yeniden açıldığında önceki ayarlar geçerli olur.',
  );

  await allowWrites();
  await expect(status, 'the notice goes once the settings are kept').toHaveText(
    'Ayarlar kaydedildi.',
    { timeout: 30_000 },
  );
  await waitForStored(
    page,
    'preferences.settings',
    (value) => (value as { uiScale?: string } | null)?.uiScale === 'large',
  );
});

const leaveWays: [string, (page: Page) => Promise<void>][] = [
  ['the close button', (page) => page.locator('#settingsCloseBtn').click()],
  ['"Vazgeç"', (page) => page.locator('#settingsCancelBtn').click()],
  ['Escape', (page) => page.keyboard.press('Escape')],
  ['a click beside the dialog', (page) => page.mouse.click(4, 450)],
];

for (const [way, leave] of leaveWays) {
  test(`leaving by ${way} with unsaved changes asks first`, async ({ page }) => {
    await openApp(page);
    await openSettings(page);
    const question = page.locator('#settingsDiscardOverlay');
    await page.locator('#startModuleSelect').selectOption('2');

    await leave(page);
    await expect(question).toHaveClass(/\bopen\b/);
    await expect(question.locator('[role="alertdialog"]')).toHaveAttribute(
      'aria-labelledby',
      'settingsDiscardTitle',
    );
    await expect(page.locator('#settingsDiscardTitle')).toHaveText('Ayarlar kaydedilmedi');
    await expect(page.locator('#settingsKeepEditingBtn')).toBeFocused();

    // "Ayarlara Dön" and Escape both go back to the dialog with the change kept.
    await page.locator('#settingsKeepEditingBtn').click();
    await expect(question).toBeHidden();
    await expect(page.locator('#settingsOverlay')).toHaveClass(/\bopen\b/);
    await expect(page.locator('#startModuleSelect')).toHaveValue('2');
    await leave(page);
    await page.keyboard.press('Escape');
    await expect(question).toBeHidden();
    await expect(page.locator('#settingsOverlay')).toHaveClass(/\bopen\b/);

    await leave(page);
    await page.locator('#settingsDiscardBtn').click();
    await expect(question).toBeHidden();
    await expect(page.locator('#settingsOverlay')).toBeHidden();
    await expect(page.locator('body')).not.toHaveClass(/modal-open/);

    await openSettings(page);
    await expect(page.locator('#startModuleSelect')).toHaveValue('last');
    await expect(page.locator('#settingsSaveBtn')).toBeDisabled();
  });
}

test('Tab stays inside the question while it is open', async ({ page }) => {
  await openApp(page);
  await openSettings(page);
  await page.locator('#uiScaleSelect').selectOption('comfortable');
  await page.locator('#settingsCancelBtn').click();
  const inQuestion = () =>
    page.evaluate(
      () =>
        document.getElementById('settingsDiscardOverlay')?.contains(document.activeElement) ??
        false,
    );
  for (let i = 0; i < 4; i++) {
    await page.keyboard.press(i % 2 === 0 ? 'Tab' : 'Shift+Tab');
    expect(await inQuestion()).toBe(true);
  }
});

test('a factory reset returns the management values and keeps saved standards and the day', async ({
  page,
}) => {
  await openApp(page);
  const price = '#partsBody tr[data-product="Kalçalı But"] input[data-field="price"]';
  const initialPrice = await page.locator(price).inputValue();
  await typeInto(page, price, '99');
  await page.locator('#saveDefaultsBtn').click();
  await expect(page.locator('#standardsStatus')).toHaveText('Standartlar kayıtlı');
  await typeInto(page, price, '120');

  await page.locator('#trackingEntryTab').click();
  await typeInto(page, '#dailyWholeKg', '812');
  await page.locator('#module1Tab').click();

  await openSettings(page);
  await page.locator('#settingsFactoryResetBtn').click();
  await expect(page.locator('#factoryConfirmOverlay')).toHaveClass(/\bopen\b/);
  await page.locator('#factoryCancelBtn').click();
  await expect(page.locator('#factoryConfirmOverlay')).toBeHidden();
  await expect(page.locator('#settingsFactoryResetBtn')).toBeFocused();
  await expect(page.locator(price)).toHaveValue('120,00');

  await page.locator('#settingsFactoryResetBtn').click();
  await page.locator('#factoryConfirmBtn').click();
  await expect(page.locator('#factoryConfirmOverlay')).toBeHidden();
  await expect(page.locator('#settingsFactoryStatus')).toHaveText(
    "Ürün Yönetimi'ndeki değerler fabrika ayarlarına döndü.",
  );
  // The reset is no settings change: the dialog closes without asking.
  await page.locator('#settingsCloseBtn').click();
  await expect(page.locator('#settingsOverlay')).toBeHidden();

  await expect(page.locator(price)).toHaveValue(initialPrice);
  await expect(page.locator('#standardsStatus')).toHaveText('Kaydedilmemiş değişiklik var');
  await page.locator('#resetBtn').click();
  await expect(page.locator(price)).toHaveValue('99,00');

  await page.locator('#trackingEntryTab').click();
  await expect(page.locator('#dailyWholeKg')).toHaveValue('812');
});

test('start-up opens the chosen page, or the page last used', async ({ page }) => {
  await openApp(page);
  await openSettings(page);
  await page.locator('#startModuleSelect').selectOption('3');
  await page.locator('#settingsSaveBtn').click();
  await expect(page.locator('#settingsSaveStatus')).toHaveText('Ayarlar kaydedildi.');
  await page.locator('#settingsCloseBtn').click();
  await page.locator('#trackingEntryTab').click();

  await openApp(page);
  await expect(page.locator('#system3Content')).toBeVisible();
  await expect(page.locator('#module3Tab')).toHaveAttribute('aria-selected', 'true');

  await openSettings(page);
  await page.locator('#startModuleSelect').selectOption('last');
  await page.locator('#settingsSaveBtn').click();
  await expect(page.locator('#settingsSaveStatus')).toHaveText('Ayarlar kaydedildi.');
  await page.locator('#settingsCloseBtn').click();
  await page.locator('#trackingMonthlyTab').click();
  await page.locator('#yearlyReportTab').click();
  await expect(page.locator('#yearlyReportView')).toBeVisible();
  await expect
    .poll(() => storedValue(page, 'preferences.lastSection'))
    .toEqual({ sectionId: 'trackingMonthlyContent', reportView: 'yearly' });

  await openApp(page);
  await expect(page.locator('#trackingMonthlyContent')).toBeVisible();
  await expect(page.locator('#yearlyReportView')).toBeVisible();
  await expect(page.locator('#monthlyReportView')).toBeHidden();
});

test('with the largest text and zoom the frame still fits the window', async ({ page }) => {
  await openApp(page);
  await openSettings(page);
  await page.locator('#uiScaleSelect').selectOption('xxlarge');
  await page.locator('#uiZoomSelect').selectOption('zoom125');
  await page.locator('#settingsSaveBtn').click();
  await page.locator('#settingsCloseBtn').click();

  for (const tab of ['#module1Tab', '#trackingEntryTab', '#trackingMonthlyTab']) {
    await page.locator(tab).click();
    const frame = await page.evaluate(() => {
      const bar = document.querySelector('.top')?.getBoundingClientRect();
      const nav = document.querySelector('.side-navigation')?.getBoundingClientRect();
      return {
        navStartsUnderBar: Math.abs((nav?.top ?? 0) - (bar?.bottom ?? -1)) < 1,
        navEndsAtWindowBottom: Math.abs((nav?.bottom ?? 0) - innerHeight) < 1,
        sidewaysOverflow: document.documentElement.scrollWidth - innerWidth,
      };
    });
    expect(frame, tab).toEqual({
      navStartsUnderBar: true,
      navEndsAtWindowBottom: true,
      sidewaysOverflow: 0,
    });
  }
});

test('the firm name and the customer and crew fields follow the settings, and typed ones are kept either way', async ({
  page,
}) => {
  await openApp(page);
  await expect(page.locator('#accountCompanyName')).toHaveText('Örnek İşletme');
  const customer = page.locator('#dailyCustomer');
  const crewColumn = page.locator('.monthly-shift-table th', { hasText: 'Bayi / Kişi' });
  await page.click('#trackingEntryTab');
  await expect(customer).toBeHidden();

  await openSettings(page);
  await expect(page.locator('#firmNameInput')).toHaveValue('Örnek İşletme');
  await expect(page.locator('#showCustomerCrewCheck')).not.toBeChecked();
  await typeInto(page, '#firmNameInput', '  Ağaç   Üzüm Piliç ');
  await page.locator('#showCustomerCrewCheck').check();
  await page.locator('#settingsSaveBtn').click();
  await expect(page.locator('#settingsSaveStatus')).toHaveText('Ayarlar kaydedildi.');
  // The box shows the name as kept.
  await expect(page.locator('#firmNameInput')).toHaveValue('Ağaç Üzüm Piliç');
  await page.locator('#settingsCloseBtn').click();
  await expect(page.locator('#companyName')).toHaveText('Ağaç Üzüm Piliç');
  await expect(page.locator('#companyMark')).toHaveText('A');
  await expect(customer).toBeVisible();

  await saveShift(page, publishedDay('04.11.2026', 'Gündüz'), async () => {
    await typeInto(page, '#dailyCustomer', 'Merkez Bayi');
    await typeInto(page, '#dailyTeam', 'A Ekibi');
  });
  await showMonth(page, '2026-11');
  await expect(crewColumn).toBeVisible();
  await expect(page.locator('#monthlyResultsBody tr').first()).toContainText('Merkez Bayi');

  // After a restart the settings stand; turned off, the columns go and the record keeps its text.
  await openApp(page);
  await expect(page.locator('#accountCompanyName')).toHaveText('Ağaç Üzüm Piliç');
  await openSettings(page);
  await page.locator('#firmNameInput').fill('');
  await page.locator('#showCustomerCrewCheck').uncheck();
  await page.locator('#settingsSaveBtn').click();
  await expect(page.locator('#firmNameInput')).toHaveValue('Örnek İşletme');
  await page.locator('#settingsCloseBtn').click();
  await expect(page.locator('#companyName')).toHaveText('Örnek İşletme');
  await page.click('#trackingResultsTab');
  await expect(page.locator('#trackingResultsContent')).toContainText('Merkez Bayi');
  await showMonth(page, '2026-11');
  await expect(crewColumn).toBeHidden();
  await expect(page.locator('#monthlyResultsBody tr').first()).toHaveText(/Gündüz/);
});
