// The WebKit lane's harness: WebKitWebDriver drives WebKitGTK's MiniBrowser, which
// opens the page from verimora-serve. Each test gets its own server, data folder,
// driver and browser; everything is taken down again, failed or not.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { mkdir, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { join, resolve } from 'node:path';
import { Builder, By, Capabilities, Key, Origin, error, type WebDriver } from 'selenium-webdriver';
import { afterEach, beforeEach } from 'vitest';
import { startFreshServe } from '../serve';

const repoRoot = resolve(import.meta.dirname, '../../..');
const failureShots = join(repoRoot, 'test-results/webkit');
const webDriverBinary = process.env.VERIMORA_WEBKIT_WEBDRIVER ?? 'WebKitWebDriver';

/** What a user of the program sees: the page, 1440 × 900 CSS pixels. */
export const viewport = { width: 1440, height: 900 } as const;

/** Long enough for a cold machine; a condition that holds returns at once. */
const conditionTimeoutMs = 15_000;
const pollMs = 50;

/** WebKitGTK 4.1's MiniBrowser, which Debian ships inside libwebkit2gtk-4.1-0. */
function miniBrowserPath(): string {
  const chosen = process.env.VERIMORA_MINIBROWSER;
  if (chosen !== undefined && chosen !== '') return chosen;
  const found = readdirSync('/usr/lib')
    .map((entry) => join('/usr/lib', entry, 'webkit2gtk-4.1/MiniBrowser'))
    .find((path) => existsSync(path));
  if (found === undefined) {
    throw new Error('No MiniBrowser under /usr/lib/*/webkit2gtk-4.1/ (scripts/setup installs it)');
  }
  return found;
}

const delay = (ms: number) =>
  new Promise<void>((done) => {
    setTimeout(done, ms);
  });

/**
 * Polls `probe` until it reports done; otherwise fails with `what` and the last thing seen.
 * Errors from the probe count as "not yet" and are shown if the time runs out.
 */
export async function waitFor<T>(
  what: string,
  probe: () => Promise<{ done: boolean; seen: T }>,
  timeoutMs = conditionTimeoutMs,
): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  let last: unknown;
  for (;;) {
    try {
      const { done, seen } = await probe();
      if (done) return seen;
      last = seen;
    } catch (problem) {
      last = problem instanceof Error ? `${problem.name}: ${problem.message}` : problem;
    }
    if (Date.now() >= deadline) {
      throw new Error(
        `Waited ${timeoutMs / 1000} s for ${what}; last seen: ${JSON.stringify(last)}`,
      );
    }
    await delay(pollMs);
  }
}

function freePort(): Promise<number> {
  return new Promise((resolvePort, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const address = probe.address();
      const port = typeof address === 'object' && address !== null ? address.port : 0;
      probe.close(() => {
        resolvePort(port);
      });
    });
  });
}

interface DriverService {
  readonly url: string;
  stop(): Promise<void>;
}

/** Starts WebKitWebDriver on a free port and waits until it says it is ready. */
async function startDriverService(): Promise<DriverService> {
  const port = await freePort();
  // Its own process group, so the browser and WebKit's helper processes go with it.
  const child: ChildProcess = spawn(webDriverBinary, [`--port=${port}`], {
    // An English system: what the page shows must read Turkish whatever the machine's language.
    env: { ...process.env, LANGUAGE: 'en_US', LANG: 'en_US.UTF-8', LC_ALL: 'en_US.UTF-8' },
    detached: true,
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let errorTail = '';
  child.stderr?.on('data', (chunk: Buffer) => {
    errorTail = (errorTail + chunk.toString()).slice(-2000);
  });
  const exited = new Promise<void>((done) => {
    child.once('exit', () => {
      done();
    });
  });
  let startError: Error | null = null;
  child.once('error', (problem) => {
    startError = problem;
  });

  const signalGroup = (signal: NodeJS.Signals) => {
    if (child.pid === undefined) return;
    try {
      process.kill(-child.pid, signal);
    } catch {
      // The whole group has already gone.
    }
  };
  // The browser may outlive the driver, so the group is signalled even after the driver ended.
  const stop = async () => {
    const running = child.exitCode === null && child.signalCode === null;
    signalGroup('SIGTERM');
    if (!running || child.pid === undefined) return;
    const killLater = setTimeout(() => {
      signalGroup('SIGKILL');
    }, 5000);
    await exited;
    clearTimeout(killLater);
  };

  const url = `http://127.0.0.1:${port}`;
  try {
    await waitFor(`${webDriverBinary} to answer on port ${port}`, async () => {
      if (startError !== null) {
        throw new Error(`${webDriverBinary} could not start: ${String(startError)}`, {
          cause: startError,
        });
      }
      if (child.exitCode !== null) {
        throw new Error(`${webDriverBinary} ended (${child.exitCode}): ${errorTail}`);
      }
      const response = await fetch(`${url}/status`);
      const status = (await response.json()) as { value?: { ready?: boolean } };
      return { done: status.value?.ready === true, seen: status };
    });
  } catch (problem) {
    await stop();
    throw problem;
  }
  return { url, stop };
}

async function startBrowser(serviceUrl: string): Promise<WebDriver> {
  if (process.env.DISPLAY === undefined || process.env.DISPLAY === '') {
    throw new Error('MiniBrowser needs a display: run the lane under xvfb-run');
  }
  const capabilities = new Capabilities()
    .setBrowserName('MiniBrowser')
    .set('webkitgtk:browserOptions', { binary: miniBrowserPath(), args: ['--automation'] });
  const driver = await new Builder().usingServer(serviceUrl).withCapabilities(capabilities).build();
  // The window's own bars take part of its height: size it so the page gets the viewport.
  const window = driver.manage().window();
  await window.setRect({ x: 0, y: 0, ...viewport });
  const inner = await driver.executeScript<{ width: number; height: number }>(
    'return { width: innerWidth, height: innerHeight }',
  );
  await window.setRect({
    width: 2 * viewport.width - inner.width,
    height: 2 * viewport.height - inner.height,
  });
  await waitFor('the page area to measure 1440 × 900', async () => {
    const seen = await driver.executeScript<{ width: number; height: number }>(
      'return { width: innerWidth, height: innerHeight }',
    );
    return { done: seen.width === viewport.width && seen.height === viewport.height, seen };
  });
  return driver;
}

/** Normalised like Playwright's toHaveText, so both lanes read the same figures. */
const readTexts = (selectors: string[]): (string | null)[] =>
  selectors.map((selector) => {
    const element = document.querySelector(selector);
    return element === null ? null : element.textContent.replace(/\s+/g, ' ').trim();
  });

interface ElementState {
  visible: boolean;
  enabled: boolean;
  focused: boolean;
  value: string | null;
  className: string;
}

const readState = (selector: string): ElementState | null => {
  const element = document.querySelector(selector);
  if (element === null) return null;
  const style = getComputedStyle(element);
  return {
    visible: element.getClientRects().length > 0 && style.visibility !== 'hidden',
    enabled: !(element as HTMLInputElement).disabled,
    focused: document.activeElement === element,
    value: 'value' in element ? (element as HTMLInputElement).value : null,
    className: element.getAttribute('class') ?? '',
  };
};

/** The page in MiniBrowser, with the actions a user takes and the checks a test makes. */
export class AppWindow {
  constructor(
    readonly driver: WebDriver,
    readonly serveUrl: string,
  ) {}

  /** Opens the page and waits until its start-up is done and the splash has gone. */
  async open(path = '/'): Promise<void> {
    await this.driver.get(new URL(path, this.serveUrl).href);
    await this.waitForStartup();
  }

  async reload(): Promise<void> {
    await this.driver.navigate().refresh();
    await this.waitForStartup();
  }

  private async waitForStartup(): Promise<void> {
    await waitFor(
      'the start-up to finish and the splash to leave',
      async () => {
        const seen = await this.evaluate(() => ({
          startupDone: document.documentElement.dataset.startupDone ?? null,
          splashPresent: document.getElementById('appSplash') !== null,
        }));
        return { done: seen.startupDone === 'true' && !seen.splashPresent, seen };
      },
      30_000,
    );
  }

  evaluate<T, A extends unknown[]>(script: (...args: A) => T, ...args: A): Promise<T> {
    return this.driver.executeScript<T>(script, ...args);
  }

  state(selector: string): Promise<ElementState | null> {
    return this.evaluate(readState, selector);
  }

  /** Waits until the element is on screen and enabled, then clicks it as a user would. */
  async click(selector: string): Promise<void> {
    await this.expectState(
      selector,
      'visible and enabled',
      (state) => state.visible && state.enabled,
    );
    await waitFor(`a click on ${selector} to land`, async () => {
      try {
        await this.driver.findElement(By.css(selector)).click();
        return { done: true, seen: 'clicked' };
      } catch (problem) {
        // WebKitWebDriver scrolls a field to the window's top edge, under the sticky top
        // bar; a dialog still fading out takes clicks too. Centre it and try again.
        if (problem instanceof error.ElementClickInterceptedError) {
          await this.evaluate((target: string) => {
            document.querySelector(target)?.scrollIntoView({ block: 'center' });
          }, selector);
          return { done: false, seen: `${problem.name}: ${problem.message}` };
        }
        if (problem instanceof error.ElementNotInteractableError) {
          await this.clickWherePainted(selector);
          return { done: true, seen: 'clicked where painted' };
        }
        throw problem;
      }
    });
  }

  /**
   * Inside a CSS-zoomed body WebKit gives element rectangles as (page position / zoom) less
   * the scroll offset, so WebKitWebDriver looks for the element in the wrong place and calls
   * it not interactable. The pointer goes to where hit testing finds the element instead.
   */
  private async clickWherePainted(selector: string): Promise<void> {
    const spot = await this.evaluate((target: string) => {
      const element = document.querySelector(target);
      if (element === null) return null;
      let zoom = 1;
      for (let node: Element | null = element; node !== null; node = node.parentElement) {
        zoom *= Number.parseFloat(getComputedStyle(node).zoom) || 1;
      }
      const rect = element.getBoundingClientRect();
      const x = rect.left + rect.width / 2;
      const y = rect.top + rect.height / 2;
      const candidates = [
        { x, y },
        { x: (x + scrollX) * zoom - scrollX, y: (y + scrollY) * zoom - scrollY },
      ];
      for (const candidate of candidates) {
        const hit = document.elementFromPoint(candidate.x, candidate.y);
        if (hit !== null && element.contains(hit)) {
          return { x: Math.round(candidate.x), y: Math.round(candidate.y) };
        }
      }
      return null;
    }, selector);
    if (spot === null) throw new Error(`${selector} is not on screen where a click could reach it`);
    await this.driver
      .actions()
      .move({ origin: Origin.VIEWPORT, ...spot })
      .click()
      .perform();
  }

  /** Chooses an option of a drop-down list by its value, as a click on the option. */
  async selectOption(selector: string, value: string): Promise<void> {
    await this.click(selector);
    await this.driver.findElement(By.css(`${selector} option[value="${value}"]`)).click();
    await this.expectValue(selector, value);
  }

  /** Replaces a field's text the way a user does: click, select all, type. */
  async typeInto(selector: string, text: string): Promise<void> {
    await this.click(selector);
    const keys = this.driver.actions().keyDown(Key.CONTROL).sendKeys('a').keyUp(Key.CONTROL);
    await (text === '' ? keys.sendKeys(Key.DELETE) : keys.sendKeys(text)).perform();
  }

  /** Types into whatever has the focus. */
  async typeKeys(text: string): Promise<void> {
    await this.driver.actions().sendKeys(text).perform();
  }

  /** Presses one key, with Shift held when asked. */
  async press(key: string, options: { shift?: boolean } = {}): Promise<void> {
    const actions = this.driver.actions();
    if (options.shift === true) actions.keyDown(Key.SHIFT);
    actions.sendKeys(key);
    if (options.shift === true) actions.keyUp(Key.SHIFT);
    await actions.perform();
  }

  async expectState(
    selector: string,
    what: string,
    holds: (state: ElementState) => boolean,
  ): Promise<ElementState> {
    const seen = await waitFor(`${selector} to be ${what}`, async () => {
      const state = await this.state(selector);
      return { done: state !== null && holds(state), seen: state };
    });
    if (seen === null) throw new Error(`${selector} is missing`);
    return seen;
  }

  async expectVisible(selector: string, visible = true): Promise<void> {
    await waitFor(`${selector} to be ${visible ? 'visible' : 'hidden'}`, async () => {
      const state = await this.state(selector);
      return { done: (state?.visible ?? false) === visible, seen: state };
    });
  }

  async expectValue(selector: string, value: string): Promise<void> {
    await this.expectState(selector, `of value "${value}"`, (state) => state.value === value);
  }

  async expectFocused(selector: string): Promise<void> {
    await this.expectState(selector, 'focused', (state) => state.focused);
  }

  async expectClass(selector: string, className: string, present = true): Promise<void> {
    await this.expectState(
      selector,
      `${present ? 'with' : 'without'} class "${className}"`,
      (state) => state.className.split(/\s+/).includes(className) === present,
    );
  }

  async expectAttribute(selector: string, name: string, value: string | null): Promise<void> {
    await waitFor(`${selector} to have ${name}=${JSON.stringify(value)}`, async () => {
      const seen = await this.evaluate(
        (target: string, attribute: string) =>
          document.querySelector(target)?.getAttribute(attribute) ?? null,
        selector,
        name,
      );
      return { done: seen === value, seen };
    });
  }

  async expectText(selector: string, text: string): Promise<void> {
    await this.expectTexts({ [selector]: text });
  }

  /** Waits until every selector shows its text; on a timeout the message lists what differs. */
  async expectTexts(expected: Record<string, string>): Promise<void> {
    const selectors = Object.keys(expected);
    await waitFor(`${selectors.length} texts to read as expected`, async () => {
      const texts = await this.evaluate(readTexts, selectors);
      const differing = selectors
        .map((selector, index) => ({ selector, shows: texts[index], expected: expected[selector] }))
        .filter(({ shows, expected: wanted }) => shows !== wanted);
      return { done: differing.length === 0, seen: differing };
    });
  }

  /**
   * Waits until the rows under `rowsSelector` show `expected`, cell by cell. Where a column
   * holds more than its text, `cellPart` names the part of the cell to read.
   */
  async expectTableRows(
    rowsSelector: string,
    expected: string[][],
    cellPart: Record<number, string> = {},
  ): Promise<void> {
    await waitFor(`${rowsSelector} to read ${JSON.stringify(expected)}`, async () => {
      const seen = await this.evaluate(
        (rows: string, parts: Record<number, string>) =>
          [...document.querySelectorAll(rows)].map((row) =>
            [...row.querySelectorAll('td')].map((cell, column) => {
              const part = parts[column];
              const shown = part === undefined ? cell : cell.querySelector(part);
              return (shown?.textContent ?? '').replace(/\s+/g, ' ').trim();
            }),
          ),
        rowsSelector,
        cellPart,
      );
      return { done: JSON.stringify(seen) === JSON.stringify(expected), seen };
    });
  }

  /** What the page's store holds under `key`, read through the page's own bridge. */
  async storedValue(key: string): Promise<unknown> {
    const answer = await this.driver.executeAsyncScript<{ value?: unknown; failure?: string }>(
      `const done = arguments[arguments.length - 1];
       window.verimoraHost.invoke('store_get', { key: arguments[0] })
         .then((value) => done({ value }), (failure) => done({ failure: String(failure) }));`,
      key,
    );
    if (answer.failure !== undefined) throw new Error(`store_get ${key}: ${answer.failure}`);
    return answer.value;
  }

  /** Waits until `pick` of the stored value under `key` equals `expected`. */
  async expectStored(
    key: string,
    expected: unknown,
    pick: (value: unknown) => unknown = (value) => value,
  ): Promise<void> {
    await waitFor(`the store to keep ${JSON.stringify(expected)} under ${key}`, async () => {
      const seen = pick(await this.storedValue(key));
      return { done: JSON.stringify(seen) === JSON.stringify(expected), seen };
    });
  }
}

/**
 * Gives each test of the file its own verimora-serve (fresh data folder, start-up guide
 * dismissed; `serveWith` gives it more arguments) and its own MiniBrowser at 1440 × 900. The page
 * is not opened yet.
 */
export function useAppWindow(
  serveWith: () => Parameters<typeof startFreshServe>[0]['extra'] = () => undefined,
): () => AppWindow {
  let current: AppWindow | null = null;
  const cleanups: (() => Promise<void>)[] = [];

  beforeEach(async () => {
    const served = await startFreshServe({ firstStart: false, extra: serveWith() });
    cleanups.push(() => served.close());
    const service = await startDriverService();
    cleanups.push(() => service.stop());
    const driver = await startBrowser(service.url);
    // A browser that does not answer is ended with the driver's process group.
    cleanups.push(() => Promise.race([driver.quit(), delay(10_000)]));
    current = new AppWindow(driver, served.url);
  });

  // Runs even when the set-up above failed half-way, so nothing is left behind.
  afterEach(async (context) => {
    const app = current;
    current = null;
    if (app !== null && context.task.result?.state === 'fail' && context.task.fails !== true) {
      await saveScreenshot(app, context.task.name).catch(() => undefined);
    }
    const problems: unknown[] = [];
    for (const cleanup of cleanups.splice(0).reverse()) {
      await cleanup().catch((problem: unknown) => problems.push(problem));
    }
    if (problems.length > 0) throw new AggregateError(problems, 'Clean-up after the test failed');
  });

  return () => {
    if (current === null) throw new Error('The WebKit window is only there inside a test');
    return current;
  };
}

async function saveScreenshot(app: AppWindow, testName: string): Promise<void> {
  await mkdir(failureShots, { recursive: true });
  const file = join(failureShots, `${testName.replace(/[^\w-]+/g, '-').slice(0, 80)}.png`);
  await writeFile(file, await app.driver.takeScreenshot(), 'base64');
  console.error(`Screenshot of the failed test: ${file}`);
}
