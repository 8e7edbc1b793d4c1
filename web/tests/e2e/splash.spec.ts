import { expect, test } from './serve.fixture';

test.use({ skipSplash: false });

interface SplashLog {
  parsed?: { name: string | null; tagline: string | null; scenes: number; active: number };
  lastShown?: { status: string | null; percent: string | null };
  versionAtResolve?: string | null;
  presentAt1500?: boolean;
  removedAt?: number;
  resolvedAt?: number;
}

/**
 * The page notes what the splash shows and when, so a busy test machine cannot blur the timing.
 * `holdMs` holds back the page logic's report to the splash until that time since navigation.
 */
function recordSplash(holdMs: number): void {
  const log: SplashLog = {};
  (window as Window & { splashLog?: SplashLog }).splashLog = log;
  let resolveSplash: (() => void) | undefined;
  Object.defineProperty(window, 'vrSplashResolve', {
    configurable: true,
    get: () => () => {
      log.versionAtResolve =
        document.querySelector('.production-splash-version')?.textContent ?? null;
      // Timers may fire a fraction of a millisecond early by the page clock, so wait until it agrees.
      const report = (): void => {
        const now = performance.now();
        if (now < holdMs) {
          setTimeout(report, Math.max(1, holdMs - now));
          return;
        }
        log.resolvedAt = now;
        resolveSplash?.();
      };
      report();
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
}

test('the splash covers the start, shows its texts and is removed after its animation', async ({
  page,
}) => {
  await page.addInitScript(recordSplash, 0);

  await page.goto('/', { waitUntil: 'commit' });
  const splash = page.locator('#appSplash');
  await expect(splash).toBeVisible();
  await expect(splash).toHaveAttribute('role', 'status');
  await expect(splash).toHaveAttribute('aria-label', 'Verimora PRO hazırlanıyor');
  const scenes = await page.locator('.production-splash-scene').elementHandles();
  await expect(splash).not.toBeAttached({ timeout: 15_000 });
  // Once gone, the splash lets go of its full-window pictures.
  const sources = await Promise.all(scenes.map((scene) => scene.getAttribute('src')));
  expect(sources).toEqual(scenes.map(() => null));
  expect(scenes).toHaveLength(5);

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

test('a slow start-up keeps the finished bar on screen until the page logic reports', async ({
  page,
}) => {
  await page.addInitScript(recordSplash, 4000);
  await page.goto('/', { waitUntil: 'commit' });
  await expect(page.locator('#appSplash')).not.toBeAttached({ timeout: 15_000 });

  const log = await page.evaluate(() => (window as Window & { splashLog?: SplashLog }).splashLog);
  expect(log?.lastShown).toEqual({ status: 'Çalışma alanı açılıyor…', percent: '100%' });
  const resolvedAt = log?.resolvedAt ?? Number.NaN;
  expect(resolvedAt).toBeGreaterThanOrEqual(4000);
  // Closing starts at the report and the element goes 320 ms later, not at 2.4 s.
  expect(log?.removedAt).toBeGreaterThanOrEqual(resolvedAt + 300);
});
