import { expect, openApp, test } from './serve.fixture';

// A browser set to English on a machine in another time zone: the page still reads Turkish.
test.use({ locale: 'en-US', timezoneId: 'America/New_York' });

test('dates, months and numbers read Turkish in an English browser', async ({ page }) => {
  await openApp(page);
  await expect(
    page.locator('#partsBody tr[data-product="Kalçalı But"] input[data-field="price"]'),
  ).toHaveValue('95,00');
  await expect(page.locator('.side-navigation [data-app-version]')).toHaveText(/^Sürüm /);

  await page.locator('#trackingEntryTab').click();
  await expect(page.locator('#dailyDateText')).toHaveValue('11.11.2026');
  await expect(page.locator('#dailyExpectedTotal')).toHaveText('1.000,000 kg');

  await page.locator('#trackingMonthlyTab').click();
  await expect(page.locator('#monthlyResultMonthText')).toHaveText('Ekim 2025');
  await expect(page.locator('#monthlyResultsBody tr').first().locator('td').first()).toHaveText(
    '1 Ekim 2025',
  );
});
