import type { Page } from '@playwright/test';
import { expect, openApp, removeSplashOnLoad, test, typeInto } from './serve.fixture';
import { servedHost, type RunningServe } from '../serve';
import { onSharedServer } from './sharedComputers';

// Two computers on one shared server, both showing the standards they read at start: the one
// that saves second is asked before it writes over what the first saved meanwhile.

test.describe.configure({ mode: 'serial', timeout: 120_000 });

const shared = onSharedServer();
const computer = shared.computer;

async function serverStandards(serve: RunningServe): Promise<{ price: unknown; version: number }> {
  const read = (await servedHost(serve.url).invoke('store_read', { key: 'standards.saved' })) as {
    value: { values?: { whole?: { buyPrice?: string } } } | null;
    version: number;
  };
  return { price: read.value?.values?.whole?.buyPrice, version: read.version };
}

async function saveStandards(page: Page, price: string): Promise<void> {
  await page.click('#editModeBtn');
  await typeInto(page, '#buyPrice', price);
  await page.click('#saveDefaultsBtn');
}

const answers = [
  {
    answer: 'Bu Bilgisayarın Değerlerini Yaz',
    choose: (page: Page) => page.click('#standardsConflictOverwriteBtn'),
    serverHolds: 'mine',
    status: 'Standartlar kayıtlı',
  },
  {
    answer: 'Sunucudaki Değerleri Al',
    choose: (page: Page) => page.click('#standardsConflictTheirsBtn'),
    serverHolds: 'theirs',
    status: 'Standartlar kayıtlı',
  },
  {
    answer: 'Escape',
    choose: (page: Page) => page.keyboard.press('Escape'),
    serverHolds: 'theirs',
    status: 'Kaydedilmemiş değişiklik var',
  },
] as const;

for (const [round, expected] of answers.entries()) {
  test(`saving standards another computer saved since asks first; "${expected.answer}"`, async ({
    page,
    browser,
  }) => {
    const a = await computer();
    const b = await computer();
    const pageA = page;
    const pageB = await browser.newPage();
    await removeSplashOnLoad(pageB);
    await openApp(pageA, a.url);
    await openApp(pageB, b.url);
    const theirs = `11${String(round)},50`;
    const mine = `12${String(round)},50`;

    // A save over what this computer read asks nothing.
    await saveStandards(pageA, theirs);
    await expect(pageA.locator('#standardsStatus')).toHaveText('Standartlar kayıtlı');
    await expect(pageA.locator('#standardsConflictOverlay')).toBeHidden();
    const saved = await serverStandards(a);
    expect(saved.price).toBe(theirs);

    await saveStandards(pageB, mine);
    const question = pageB.locator('#standardsConflictOverlay');
    await expect(question).toBeVisible();
    await expect(question.locator('h2')).toHaveText(
      'Standartlar başka bir bilgisayarda değiştirildi',
    );
    await expect(pageB.locator('#standardsConflictParts')).toHaveText(
      'Sunucudaki değerleri farklı olan sayfalar: Bütün Piliç.',
    );
    await expect(pageB.locator('#standardsConflictCancelBtn')).toBeFocused();
    // Nothing is written while the question is open.
    expect(await serverStandards(a)).toEqual(saved);

    await expected.choose(pageB);
    await expect(question).toBeHidden();
    await expect(pageB.locator('#standardsStatus')).toHaveText(expected.status);
    await expect(pageB.locator('#saveDefaultsBtn')).toBeEnabled();
    const after = await serverStandards(b);
    if (expected.serverHolds === 'mine') {
      expect(after.price).toBe(mine);
      await expect(pageB.locator('#buyPrice')).toHaveValue(mine);
    } else {
      // Nothing of this computer's was written; taken, the server's values show on the page.
      expect(after).toEqual(saved);
      await expect(pageB.locator('#buyPrice')).toHaveValue(
        expected.answer === 'Escape' ? mine : theirs,
      );
    }
    await pageB.close();
  });
}
