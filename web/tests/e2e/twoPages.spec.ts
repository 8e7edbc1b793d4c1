import type { Page } from '@playwright/test';
import {
  expect,
  openApp,
  removeSplashOnLoad,
  storedWholePrice,
  test,
  typeInto,
  waitForStored,
} from './serve.fixture';

// Two browser pages on one verimora-serve write the same kept values; neither may silently
// drop what the other wrote.

const working = 'standards.working';

// Two pages, each loaded twice and typed into: more work than one page's test.
test.slow();

const price = (label: string) => `#partsBody tr[data-product="${label}"] input[data-field="price"]`;

/** A second page of the same server, opened like the test's own page. */
async function secondPage(page: Page): Promise<Page> {
  const other = await page.context().newPage();
  await removeSplashOnLoad(other);
  return other;
}

function storedPrices(value: unknown, labels: readonly string[]): unknown[] {
  return labels.map((label) => storedWholePrice(value, label));
}

async function expectPricesAfterReload(
  pages: readonly Page[],
  prices: Record<string, string>,
): Promise<void> {
  for (const page of pages) {
    await openApp(page);
    for (const [label, text] of Object.entries(prices)) {
      await expect(page.locator(price(label)), label).toHaveValue(text);
    }
  }
}

test('two pages that change different working values both keep their change', async ({ page }) => {
  const other = await secondPage(page);
  await openApp(page);
  await openApp(other);
  const shownBefore = await other.locator(price('Kalçalı But')).inputValue();
  expect(shownBefore).not.toBe('99,00');

  await typeInto(page, price('Kalçalı But'), '99,00');
  await waitForStored(page, working, (value) => storedWholePrice(value, 'Kalçalı But') === '99,00');

  // The other page read the values before that change and still shows the old price.
  await expect(other.locator(price('Kalçalı But'))).toHaveValue(shownBefore);
  await typeInto(other, price('Uçlu Kanat'), '88,00');
  await waitForStored(
    other,
    working,
    (value) =>
      JSON.stringify(storedPrices(value, ['Kalçalı But', 'Uçlu Kanat'])) ===
      JSON.stringify(['99,00', '88,00']),
  );
  // Its later edits keep the first page's change too, though it still shows the old price.
  await typeInto(other, price('Çorbalık'), '12,50');
  await waitForStored(
    other,
    working,
    (value) =>
      JSON.stringify(storedPrices(value, ['Kalçalı But', 'Uçlu Kanat', 'Çorbalık'])) ===
      JSON.stringify(['99,00', '88,00', '12,50']),
  );

  await expectPricesAfterReload([page, other], {
    'Kalçalı But': '99,00',
    'Uçlu Kanat': '88,00',
    Çorbalık: '12,50',
  });
});

test('when both pages change the same value the later change stays', async ({ page }) => {
  const other = await secondPage(page);
  await openApp(page);
  await openApp(other);

  await typeInto(page, price('Kalçalı But'), '99,00');
  await waitForStored(page, working, (value) => storedWholePrice(value, 'Kalçalı But') === '99,00');
  await typeInto(other, price('Kalçalı But'), '77,00');
  await waitForStored(
    other,
    working,
    (value) => storedWholePrice(value, 'Kalçalı But') === '77,00',
  );

  // The first page still shows its own 99,00; editing another value does not bring it back.
  await expect(page.locator(price('Kalçalı But'))).toHaveValue('99,00');
  await typeInto(page, price('Uçlu Kanat'), '66,00');
  await waitForStored(
    page,
    working,
    (value) =>
      JSON.stringify(storedPrices(value, ['Kalçalı But', 'Uçlu Kanat'])) ===
      JSON.stringify(['77,00', '66,00']),
  );

  await expectPricesAfterReload([page, other], { 'Kalçalı But': '77,00', 'Uçlu Kanat': '66,00' });
});
