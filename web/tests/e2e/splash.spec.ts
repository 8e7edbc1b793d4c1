import { expect, test } from './serve.fixture';

test.use({ skipSplash: false });

interface SplashLog {
  parsed?: { name: string | null; tagline: string | null; scenes: number; active: number };
  lastShown?: { status: string | null; percent: string | null };
  versionAtResolve?: string | null;
  presentAt1500?: boolean;
  removedAt?: number;
}

test('the splash covers the start, shows its texts and is removed after its animation', async ({
  page,
}) => {
  // The page notes what it shows and when, so a busy test machine cannot blur the timing.
  await page.addInitScript(() => {
    const log: SplashLog = {};
    (window as Window & { splashLog?: SplashLog }).splashLog = log;
    let resolveSplash: (() => void) | undefined;
    Object.defineProperty(window, 'vrSplashResolve', {
      configurable: true,
      get: () => () => {
        log.versionAtResolve =
          document.querySelector('.production-splash-version')?.textContent ?? null;
        resolveSplash?.();
      },
      set: (value: () => void) => {
        resolveSplash = value;
      },
    });
    document.addEventListener('DOMContentLoaded', () => {
      const splash = document.getElementById('appSplash');
      log.parsed = {
        name: splash?.querySelector('.production-splash-name')?.textContent ?? null,
        tagline: splash?.querySelector('.production-splash-tagline')?.textContent ?? null,
        scenes: splash?.querySelectorAll('.production-splash-scene').length ?? 0,
        active: splash?.querySelectorAll('.production-splash-scene.active').length ?? 0,
      };
      const timer = setInterval(() => {
        if (document.getElementById('appSplash')) {
          log.lastShown = {
            status: document.getElementById('splashStatusText')?.textContent ?? null,
            percent: document.getElementById('splashProgressValue')?.textContent ?? null,
          };
        } else {
          log.removedAt = performance.now();
          clearInterval(timer);
        }
      }, 20);
    });
    setTimeout(() => {
      log.presentAt1500 = document.getElementById('appSplash') !== null;
    }, 1500);
  });

  await page.goto('/', { waitUntil: 'commit' });
  const splash = page.locator('#appSplash');
  await expect(splash).toBeVisible();
  await expect(splash).toHaveAttribute('role', 'status');
  await expect(splash).toHaveAttribute('aria-label', 'Verimora PRO hazırlanıyor');
  await expect(splash).not.toBeAttached({ timeout: 15_000 });

  const log = await page.evaluate(() => (window as Window & { splashLog?: SplashLog }).splashLog);
  expect(log?.parsed).toEqual({
    name: 'Verimora PRO',
    tagline: 'Her Gramın Hesabı.',
    scenes: 5,
    active: 1,
  });
  expect(log?.versionAtResolve).toBe('Verimora PRO · 1.2.22');
  expect(log?.lastShown).toEqual({ status: 'Çalışma alanı açılıyor…', percent: '100%' });
  expect(log?.presentAt1500).toBe(true);
  expect(log?.removedAt).toBeGreaterThanOrEqual(2400);
});
