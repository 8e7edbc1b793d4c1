import type { Locator } from '@playwright/test';
import { expect, openApp, test } from './serve.fixture';
import { publishedDay, saveShift, showMonth } from './shifts';

// A whole day is typed key by key; a slow machine needs more than the default half minute.
test.describe.configure({ timeout: 120_000 });

/** Scrolls `wrap` to its right end and expects `cell` wholly inside what it shows. */
async function expectReachable(wrap: Locator, cell: Locator): Promise<void> {
  await wrap.evaluate((element) => {
    element.scrollLeft = element.scrollWidth;
  });
  const shown = await wrap.boundingBox();
  const box = await cell.boundingBox();
  expect(shown).not.toBeNull();
  expect(box).not.toBeNull();
  if (shown === null || box === null) return;
  expect(box.x).toBeGreaterThanOrEqual(shown.x - 0.5);
  expect(box.x + box.width).toBeLessThanOrEqual(shown.x + shown.width + 0.5);
}

test('at 900 × 700 the value columns of the month and of a record are in reach', async ({
  page,
}) => {
  await openApp(page);
  await saveShift(page, publishedDay('11.11.2026', 'Gündüz'));
  await page.setViewportSize({ width: 900, height: 700 });

  await showMonth(page, '2026-11');
  // The month's rows run long, so a scrollbar under them would be out of sight: the table fits.
  const monthWrap = page.locator('#monthlyResultTableWrap');
  const fits = await monthWrap.evaluate((element) => element.scrollWidth <= element.clientWidth);
  expect(fits).toBe(true);
  await expectReachable(
    monthWrap,
    monthWrap.locator('thead th', { hasText: 'Verim Farkı Değeri' }),
  );
  await expectReachable(monthWrap, monthWrap.locator('tbody td.gap-value').first());

  // A record's six rows keep their scrollbar just below them.
  await page.locator('#monthlyResultsBody tr').first().click();
  const recordWrap = page
    .locator('#resultOutputsBody')
    .locator('xpath=ancestor::div[contains(@class, "table-scroll")][1]');
  await expectReachable(recordWrap, recordWrap.locator('thead th', { hasText: 'Fark Değeri' }));
  await expectReachable(recordWrap, page.locator('#resultYieldGapValue'));
});
