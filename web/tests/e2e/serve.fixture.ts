import { expect, test as base, type Page, type Route } from '@playwright/test';
import { seedStore, startFreshServe, startServe, stopServe } from '../serve';

export { seedStore, startServe, stopServe };

/**
 * Takes the start-up splash out of the page the moment the parser inserts it, as if it had
 * already closed, so a test of the page never waits 2.4 s for it. The splash logic still runs.
 */
export async function removeSplashOnLoad(page: Page): Promise<void> {
  await page.addInitScript(() => {
    new MutationObserver((_records, observer) => {
      const splash = document.getElementById('appSplash');
      if (splash === null) return;
      splash.remove();
      observer.disconnect();
    }).observe(document, { childList: true, subtree: true });
  });
}

/** Opens the page and waits until its start-up has finished. */
export async function openApp(page: Page, url = '/'): Promise<void> {
  await page.goto(url);
  await expect(page.locator('html')).toHaveAttribute('data-startup-done', 'true');
}

/** Replaces a field's text the way a user does: select all, type. */
export async function typeInto(page: Page, selector: string, text: string): Promise<void> {
  const field = page.locator(selector);
  await field.click();
  await field.press('ControlOrMeta+a');
  if (text === '') await field.press('Delete');
  else await field.pressSequentially(text);
}

/** Runs a host command through the page's own bridge, as the page would. */
export function invoke(page: Page, name: string, args: object = {}): Promise<unknown> {
  return page.evaluate(
    ([command, values]) => {
      const host = (window as { verimoraHost?: { invoke: (n: string, a: object) => unknown } })
        .verimoraHost;
      return host?.invoke(command, values);
    },
    [name, args] as const,
  );
}

/** What the page's kept values hold under `key`, read through the page's own bridge. */
export function storedValue(page: Page, key: string): Promise<unknown> {
  return page.evaluate((storeKey) => {
    const host = (window as { verimoraHost?: { invoke: (...args: unknown[]) => unknown } })
      .verimoraHost;
    return host?.invoke('store_get', { key: storeKey });
  }, key);
}

/** Resolves once the page's store holds what `holds` accepts under `key`; the page keeps edits after its previous write. */
export async function waitForStored(
  page: Page,
  key: string,
  holds: (value: unknown) => boolean,
): Promise<void> {
  await expect
    .poll(async () => holds(await storedValue(page, key)), {
      message: `the store never held the expected value under "${key}"`,
      timeout: 10_000,
    })
    .toBe(true);
}

/**
 * Makes the served database refuse every write of the page, as a locked or full
 * one does; reads still work. Resolves with the function that lets writes through again.
 */
export async function refuseStoreWrites(page: Page): Promise<() => Promise<void>> {
  const refuse = async (route: Route): Promise<void> => {
    const { name } = route.request().postDataJSON() as { name: string };
    if (name !== 'store_put') return route.continue();
    return route.fulfill({ json: { ok: false, error: 'database is locked' } });
  };
  await page.route('**/__host/invoke', refuse);
  return () => page.unroute('**/__host/invoke', refuse);
}

/** The working or saved standards' whole chicken sale price of `product`, as stored. */
export function storedWholePrice(value: unknown, product: string): unknown {
  const values = (value as { values?: { whole?: { prices?: Record<string, unknown> } } } | null)
    ?.values;
  return values?.whole?.prices?.[product];
}

/**
 * Every test runs its own verimora-serve with a fresh data folder; pages use it as base.
 * Unless a test sets `skipSplash: false`, the splash is removed as soon as it is parsed.
 * Unless it sets `firstStart: true`, the start-up guide counts as already dismissed.
 */
export const test = base.extend<{ serveUrl: string; skipSplash: boolean; firstStart: boolean }>({
  skipSplash: [true, { option: true }],
  firstStart: [false, { option: true }],
  page: async ({ page, skipSplash }, use) => {
    if (skipSplash) await removeSplashOnLoad(page);
    await use(page);
  },
  serveUrl: [
    async ({ firstStart }, use) => {
      const served = await startFreshServe({ firstStart });
      try {
        await use(served.url);
      } finally {
        await served.close();
      }
    },
    { scope: 'test' },
  ],
  baseURL: async ({ serveUrl }, use) => {
    await use(serveUrl);
  },
});

export { expect };
