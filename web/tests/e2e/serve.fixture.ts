import { expect, test as base, type Page } from '@playwright/test';
import { spawn, type ChildProcess } from 'node:child_process';
import { once } from 'node:events';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';

const repoRoot = resolve(import.meta.dirname, '../../..');
const serveBinary = process.env.VERIMORA_SERVE ?? join(repoRoot, 'build/verimora-serve');

interface RunningServe {
  readonly url: string;
  readonly process: ChildProcess;
}

/** Starts verimora-serve on a free port and resolves with the address it prints first. */
export async function startServe(dataDir: string): Promise<RunningServe> {
  const child = spawn(serveBinary, ['--port', '0', '--data-dir', dataDir], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  // Keeps reading after the first line so a chatty server never blocks on a full pipe.
  const lines = createInterface({ input: child.stdout });
  const url = await new Promise<string>((resolveUrl, reject) => {
    lines.once('line', resolveUrl);
    child.once('error', (error) => {
      reject(new Error(`${serveBinary} could not start (build it first): ${error.message}`));
    });
    child.once('exit', (code, signal) => {
      reject(new Error(`${serveBinary} ended before printing its address (${code ?? signal})`));
    });
  });
  if (!/^http:\/\/127\.0\.0\.1:[1-9]\d*\/$/.test(url)) {
    child.kill('SIGTERM');
    throw new Error(`verimora-serve printed "${url}" instead of http://127.0.0.1:PORT/`);
  }
  return { url, process: child };
}

export async function stopServe(server: RunningServe): Promise<void> {
  const child = server.process;
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = once(child, 'exit');
  child.kill('SIGTERM');
  await exited;
}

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

/** Keeps a value in the server's store before any page opens, as the page itself would. */
export async function seedStore(serveUrl: string, key: string, value: unknown): Promise<void> {
  const response = await fetch(new URL('/__host/invoke', serveUrl), {
    method: 'POST',
    headers: { Origin: new URL(serveUrl).origin, 'Content-Type': 'application/json' },
    body: JSON.stringify({ name: 'store_put', args: { key, value } }),
  });
  if (!response.ok) throw new Error(`store_put ${key} answered ${response.status}`);
}

/** What the page's store holds under `key`, read through the page's own bridge. */
export function storedValue(page: Page, key: string): Promise<unknown> {
  return page.evaluate((storeKey) => {
    const host = (window as { verimoraHost?: { invoke: (...args: unknown[]) => unknown } })
      .verimoraHost;
    return host?.invoke('store_get', { key: storeKey });
  }, key);
}

/** Resolves once the page's store holds what `holds` accepts under `key`; the page keeps edits a moment after the last keystroke. */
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
      const dataDir = await mkdtemp(join(tmpdir(), 'verimora-e2e-'));
      try {
        const server = await startServe(dataDir);
        try {
          if (!firstStart) await seedStore(server.url, 'preferences.onboardingHidden', true);
          await use(server.url);
        } finally {
          await stopServe(server);
        }
      } finally {
        await rm(dataDir, { recursive: true, force: true });
      }
    },
    { scope: 'test' },
  ],
  baseURL: async ({ serveUrl }, use) => {
    await use(serveUrl);
  },
});

export { expect };
