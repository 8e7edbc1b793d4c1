// The tracking pages over 9,000 saved shifts (ten years of three shifts a day), in headless
// Chromium and in WebKitGTK's MiniBrowser, and the desktop program's start-up with those
// records against none. Each figure is the median of RUNS, in ms, from the user's action
// (the click or Enter as the page receives it) until the page shows the result. Prints only.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" node bench/records_bench.mjs [RUNS]
//
// Without a display the WebKit and start-up parts are left out and the output says so.

import { spawn } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { copyFile, mkdir, mkdtemp, readdir, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import Big from 'big.js';
import { chromium } from 'playwright-core';
import { chromiumArgs } from './served_page.mjs';
import {
  Builder,
  By,
  Capabilities,
  Key,
  Origin,
  error as webDriverError,
} from 'selenium-webdriver';

const runs = Number(process.argv[2] ?? 10);
const recordCount = 9000;
const conditionTimeoutMs = 30_000;
const viewport = { width: 1440, height: 900 };
const monthNames = [
  'Ocak',
  'Şubat',
  'Mart',
  'Nisan',
  'Mayıs',
  'Haziran',
  'Temmuz',
  'Ağustos',
  'Eylül',
  'Ekim',
  'Kasım',
  'Aralık',
];
const measureTitles = {
  volume: 'Aylara Göre Üretim Hacmi',
  efficiency: 'Aylara Göre Verimlilik',
  profit: 'Aylara Göre Tahmini Net Kâr',
};
const goals = { 'month report': 30, 'year report': 50 };

const pad = (value) => String(value).padStart(2, '0');
const longDate = (iso) =>
  `${Number(iso.slice(8, 10))} ${monthNames[Number(iso.slice(5, 7)) - 1]} ${iso.slice(0, 4)}`;
const delay = (ms) => new Promise((done) => setTimeout(done, ms));

/** Polls `probe` until it returns { done: true }; fails with `what` and the last thing seen. */
async function waitFor(what, probe, timeoutMs = conditionTimeoutMs) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      const { done, seen } = await probe();
      if (done) return seen;
      last = seen;
    } catch (problem) {
      last = problem instanceof Error ? problem.message : problem;
    }
    if (Date.now() >= deadline) {
      throw new Error(
        `waited ${timeoutMs / 1000} s for ${what}; last seen: ${JSON.stringify(last)}`,
      );
    }
    await delay(25);
  }
}

// ---------------------------------------------------------------- the server and its records

async function startServe(dataDir) {
  const child = spawn('build/verimora-serve', ['--port', '0', '--data-dir', dataDir], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = await new Promise((resolve, reject) => {
    createInterface({ input: child.stdout }).once('line', resolve);
    child.once('error', reject);
    child.once('exit', (code) =>
      reject(new Error(`verimora-serve ended (${code}) before its address`)),
    );
  });
  const stop = async () => {
    if (child.exitCode !== null || child.signalCode !== null) return;
    const exited = new Promise((done) => child.once('exit', done));
    child.kill('SIGTERM');
    await exited;
  };
  return { url, stop };
}

async function invoke(url, name, args = {}) {
  const response = await fetch(new URL('/__host/invoke', url), {
    method: 'POST',
    headers: { Origin: new URL(url).origin, 'Content-Type': 'application/json' },
    body: JSON.stringify({ name, args }),
  });
  const reply = await response.json();
  if (reply?.ok !== true) throw new Error(`${name}: ${reply?.error ?? `HTTP ${response.status}`}`);
  return reply.result;
}

// What a shift of 700 kg large chicken and 300 kg backless breast gives at the end of the day.
const fullDay = {
  'Kalçalı But': '290',
  'Uçlu Kanat': '66,4',
  'Kemiksiz Derili Göğüs': '269,6',
  'Kemiksiz Derisiz Göğüs': '250',
  Çorbalık: '45',
  Kemik: '79',
};

/** Saves one shift through the daily entry, as a user would, and reads it back whole. */
async function savedTemplate(page, url) {
  await page.click('#trackingEntryTab');
  await page.fill('#dailyDateText', '01.01.2016');
  await page.press('#dailyDateText', 'Tab');
  await page.selectOption('#dailyShift', 'Gündüz');
  await page.fill('#dailyWholeKg', '700');
  await page.fill('#dailyBacklessKg', '300');
  for (const [label, amount] of Object.entries(fullDay)) {
    await page.fill(`#dailyProductList input[data-product="${label}"]`, amount);
  }
  await page.click('#saveDailyRecordBtn');
  await page.waitForSelector('#dailySavedNotice', {
    state: 'visible',
    timeout: conditionTimeoutMs,
  });
  const [listed] = await invoke(url, 'records_list', { from: '2016-01-01', to: '2016-01-01' });
  if (listed === undefined)
    throw new Error('the shift saved through the page is not in records_list');
  const record = await invoke(url, 'record_get', { id: listed.id });
  // The clones take its place, dated from the same day on.
  await invoke(url, 'record_delete', { id: listed.id });
  return record;
}

// A fixed seed: every run of the benchmark reads the same ten years.
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** Monday to Saturday from 2016-01-01, three shifts a day, until `count` shifts. */
function workDays(count) {
  const days = [];
  for (
    let day = new Date(Date.UTC(2016, 0, 1));
    days.length * 3 < count;
    day.setUTCDate(day.getUTCDate() + 1)
  ) {
    if (day.getUTCDay() !== 0) days.push(day.toISOString().slice(0, 10));
  }
  return days;
}

const customers = ['Merkez Bayi', 'Kuzey Bayi', 'Sahil Market', ''];
const crews = { Gündüz: 'A Ekibi', Akşam: 'B Ekibi', Gece: 'C Ekibi' };

/** The template shift with other weights, its money recomputed from its own prices. */
function clone(template, date, shift, next) {
  const base = template.payload;
  const { prices, month } = base.result;
  const whole = new Big(Math.round(700 * (0.8 + 0.4 * next())));
  const backless = new Big(Math.round(300 * (0.8 + 0.4 * next())));
  const input = whole.plus(backless);
  const ratio = Number(input) / Number(base.result.inputKg);
  const purchase = whole
    .times(prices.wholePurchasePerKg)
    .plus(backless.times(prices.backlessPurchasePerKg));
  const revenue = whole
    .times(prices.wholeSalesPerKg)
    .plus(backless.times(prices.backlessSalesPerKg));
  const expense = input.times(month.loadPerKg);
  const labor = input.times(month.laborPerKg);
  const profit = revenue.minus(purchase).minus(expense);
  const score =
    typeof base.result.score === 'number'
      ? Math.max(0, Math.min(100, base.result.score + Math.round(12 * next()) - 6))
      : null;
  const scaled = (value) =>
    typeof value === 'number' ? Math.round(value * ratio * 1000) / 1000 : value;
  const rows = base.result.rows.map((row) => ({
    ...row,
    expected: scaled(row.expected),
    entered: scaled(row.entered),
    difference: scaled(row.difference),
  }));
  const amounts = Object.fromEntries(
    Object.entries(base.typed.amounts).map(([label, text]) => [
      label,
      String(Math.round(Number(text.replace(',', '.')) * ratio * 10) / 10).replace('.', ','),
    ]),
  );
  const customer = customers[Math.floor(next() * customers.length)];
  const crew = crews[shift];
  const result = {
    ...base.result,
    wholeKg: whole.toString(),
    backlessKg: backless.toString(),
    inputKg: input.toString(),
    expectedTotal: scaled(base.result.expectedTotal),
    enteredOutput: scaled(base.result.enteredOutput),
    rows,
    score,
    purchase: purchase.toString(),
    revenue: revenue.toString(),
    labor: labor.toString(),
    expense: expense.toString(),
    profit: profit.toString(),
  };
  const payload = {
    ...base,
    customer,
    crew,
    typed: { wholeKg: whole.toString(), backlessKg: backless.toString(), amounts },
    result,
  };
  const summary = {
    method: base.method,
    inputKg: result.inputKg,
    wholeKg: result.wholeKg,
    backlessKg: result.backlessKg,
    score,
    customer,
    crew,
    corrected: false,
    purchase: result.purchase,
    revenue: result.revenue,
    labor: result.labor,
    expense: result.expense,
    profit: result.profit,
    // The yield gap's value as the page keeps it for a shift it saves now, scaled like the rest.
    ...(typeof template.summary.yieldGap === 'string'
      ? {
          yieldGap: new Big(template.summary.yieldGap)
            .times(input)
            .div(base.result.inputKg)
            .toFixed(),
          yieldGapExact: template.summary.yieldGapExact,
        }
      : {}),
  };
  return { id: randomUUID(), date, shift, summary, payload };
}

/** Saves the clones, a few days in flight at once; a day's shifts in order, Gündüz first. */
async function saveRecords(url, template) {
  const next = random(2016);
  const days = workDays(recordCount);
  const records = days
    .flatMap((date) =>
      ['Gündüz', 'Akşam', 'Gece'].map((shift) => clone(template, date, shift, next)),
    )
    .slice(0, recordCount);
  const byDay = new Map();
  for (const record of records) byDay.set(record.date, [...(byDay.get(record.date) ?? []), record]);
  const queue = [...byDay.values()];
  const started = performance.now();
  await Promise.all(
    Array.from({ length: 8 }, async () => {
      for (let day = queue.shift(); day !== undefined; day = queue.shift()) {
        for (const record of day) await invoke(url, 'records_save', record);
      }
    }),
  );
  const years = await invoke(url, 'records_years');
  return {
    seconds: (performance.now() - started) / 1000,
    first: records[0].date,
    last: records.at(-1).date,
    years,
    payloadBytes: JSON.stringify(records[0].payload).length,
    summaryBytes: JSON.stringify(records[0].summary).length,
  };
}

// ---------------------------------------------------------------- in the page

// Installed into the page after every load. `arm` starts the clock at the next click (or
// Enter) the page receives and stops it when the watched element shows the expected text.
function installProbe() {
  const text = (element) => (element?.textContent ?? '').replace(/\s+/g, ' ').trim();
  window.__recordsBench = {
    state: null,
    arm(selector, expected, startEvent, marksSelector) {
      const target = document.querySelector(selector);
      if (target === null) throw new Error(`${selector} is missing`);
      const state = { start: null, end: null, marks: null, seen: text(target), expected };
      let finish;
      state.done = new Promise((resolve) => {
        finish = resolve;
      });
      const onStart = (event) => {
        if (state.start !== null || (startEvent === 'keydown' && event.key !== 'Enter')) return;
        state.start = performance.now();
      };
      const check = () => {
        const now = performance.now();
        if (state.start === null) return;
        if (
          marksSelector &&
          state.marks === null &&
          document.querySelector(marksSelector) !== null
        ) {
          state.marks = now;
        }
        state.seen = text(target);
        if (state.end === null && state.seen === expected) state.end = now;
        if (state.end !== null && (!marksSelector || state.marks !== null)) {
          observer.disconnect();
          window.removeEventListener(startEvent, onStart, true);
          finish();
        }
      };
      const observer = new MutationObserver(check);
      observer.observe(target, { childList: true, subtree: true, characterData: true });
      if (marksSelector) {
        observer.observe(document.getElementById('recordCalendarDays'), {
          childList: true,
          subtree: true,
          attributes: true,
        });
      }
      window.addEventListener(startEvent, onStart, true);
      this.state = state;
    },
    wait(timeoutMs) {
      const state = this.state;
      let timer;
      const limit = new Promise((_, reject) => {
        timer = setTimeout(() => {
          reject(
            new Error(
              `waited ${timeoutMs / 1000} s for "${state.expected}"; shown: "${state.seen}", clicked: ${state.start !== null}`,
            ),
          );
        }, timeoutMs);
      });
      return Promise.race([state.done, limit]).then(() => {
        clearTimeout(timer);
        return { start: state.start, end: state.end, marks: state.marks };
      });
    },
  };
}

// The host calls the pages make, timed alone through the page's own bridge; app_info does
// no work and shows what the transport itself costs.
async function hostCallTimes(runs) {
  const invoke = (name, args) => window.verimoraHost.invoke(name, args);
  const rows = [];
  const time = async (name, call) => {
    const times = [];
    for (let run = 0; run < runs; run += 1) {
      const start = performance.now();
      await call(run);
      times.push(performance.now() - start);
    }
    rows.push({ name, times });
  };
  await time('app_info (no work)', () => invoke('app_info', {}));
  await time('records_years', () => invoke('records_years', {}));
  await time('records_list (a year)', (run) => {
    const year = 2016 + (run % 9);
    return invoke('records_list', { from: `${year}-01-01`, to: `${year}-12-31` });
  });
  await time('records_month_totals', (run) =>
    invoke('records_month_totals', { year: 2016 + (run % 9) }),
  );
  await time('records_list (a month)', (run) => {
    const year = 2016 + (run % 9);
    return invoke('records_list', { from: `${year}-03-01`, to: `${year}-03-31` });
  });
  await time('records_month (a month with its sums)', (run) =>
    invoke('records_month', { year: 2016 + (run % 9), month: 3 }),
  );
  const listed = await invoke('records_list', { from: '2019-03-01', to: '2019-03-31' });
  await time('record_get', (run) => invoke('record_get', { id: listed[run % listed.length].id }));
  return rows;
}

// Both clicks in one task: the day is chosen before the year's records can have arrived.
function clickBoth(first, second) {
  document.querySelector(first).click();
  document.querySelector(second).click();
}

function pageState(selector) {
  const element = document.querySelector(selector);
  if (element === null) return null;
  const style = getComputedStyle(element);
  return {
    visible: element.getClientRects().length > 0 && style.visibility !== 'hidden',
    enabled: !element.disabled,
    text: (element.textContent ?? '').replace(/\s+/g, ' ').trim(),
    className: element.getAttribute('class') ?? '',
  };
}

function startupState() {
  return {
    done: document.documentElement.dataset.startupDone ?? null,
    splash: document.getElementById('appSplash') !== null,
  };
}

// ---------------------------------------------------------------- the two engines

// verimora-serve compresses its pages (not its command replies) when the browser accepts it; the
// desktop program's scheme does not, so `uncompressed` asks for plain answers throughout.
async function openChromium(url, { uncompressed = false } = {}) {
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: chromiumArgs,
  });
  const page = await browser.newPage({ viewport });
  if (uncompressed) await page.setExtraHTTPHeaders({ 'Accept-Encoding': 'identity' });
  const engine = {
    name: uncompressed ? 'Chromium, plain' : 'Chromium',
    page,
    run: (fn, ...args) =>
      page.evaluate(({ source, args }) => new Function(`return (${source})`)()(...args), {
        source: fn.toString(),
        args,
      }),
    runAsync: (fn, ...args) =>
      page.evaluate(({ source, args }) => new Function(`return (${source})`)()(...args), {
        source: fn.toString(),
        args,
      }),
    click: (selector) => page.click(selector, { timeout: conditionTimeoutMs }),
    async typeThenEnter(selector, text) {
      await page.click(selector);
      await page.press(selector, 'ControlOrMeta+a');
      await page.keyboard.type(text);
      await page.press(selector, 'Enter');
    },
    async load(reload) {
      if (reload) await page.reload();
      else await page.goto(url);
      await settle(engine);
    },
    close: () => browser.close(),
  };
  await engine.load(false);
  return engine;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function miniBrowserPath() {
  const libdir = await new Promise((resolve, reject) => {
    const child = spawn('pkg-config', ['--variable=libdir', 'webkit2gtk-4.1'], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
    });
    child.once('error', reject);
    child.once('exit', (code) =>
      code === 0 ? resolve(out.trim()) : reject(new Error('pkg-config found no webkit2gtk-4.1')),
    );
  });
  return join(libdir, 'webkit2gtk-4.1/MiniBrowser');
}

async function openWebKit(url) {
  const port = await freePort();
  // Its own process group, so MiniBrowser and WebKit's helper processes go with it.
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: { ...process.env, LANGUAGE: 'en_US', LANG: 'en_US.UTF-8', LC_ALL: 'en_US.UTF-8' },
    detached: true,
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const exited = new Promise((done) => driverProcess.once('exit', done));
  const signalGroup = (signal) => {
    try {
      process.kill(-driverProcess.pid, signal);
    } catch {
      // The group has gone already.
    }
  };
  const stopDriver = async () => {
    signalGroup('SIGTERM');
    const later = setTimeout(() => signalGroup('SIGKILL'), 5000);
    if (driverProcess.exitCode === null && driverProcess.signalCode === null) await exited;
    clearTimeout(later);
  };
  let driver;
  try {
    const serviceUrl = `http://127.0.0.1:${port}`;
    await waitFor(`WebKitWebDriver to answer on port ${port}`, async () => {
      if (driverProcess.exitCode !== null)
        throw new Error(`WebKitWebDriver ended (${driverProcess.exitCode})`);
      const status = await (await fetch(`${serviceUrl}/status`)).json();
      return { done: status.value?.ready === true, seen: status };
    });
    const capabilities = new Capabilities()
      .setBrowserName('MiniBrowser')
      .set('webkitgtk:browserOptions', { binary: await miniBrowserPath(), args: ['--automation'] });
    driver = await new Builder().usingServer(serviceUrl).withCapabilities(capabilities).build();
    await driver.manage().setTimeouts({ script: conditionTimeoutMs + 10_000 });
    // The window's bars take part of its height: size it so the page gets the viewport.
    const window = driver.manage().window();
    await window.setRect({ x: 0, y: 0, ...viewport });
    const inner = await driver.executeScript('return { width: innerWidth, height: innerHeight }');
    await window.setRect({
      width: 2 * viewport.width - inner.width,
      height: 2 * viewport.height - inner.height,
    });
  } catch (problem) {
    await driver?.quit().catch(() => undefined);
    await stopDriver();
    throw problem;
  }

  const run = (fn, ...args) => driver.executeScript(fn, ...args);
  // WebKitWebDriver may scroll a target under the sticky top bar, or find an element inside
  // the zoomed body in the wrong place: centre it and retry, or click where it is painted.
  const clickWherePainted = async (selector) => {
    const spot = await run((target) => {
      const element = document.querySelector(target);
      if (element === null) return null;
      let zoom = 1;
      for (let node = element; node !== null; node = node.parentElement) {
        zoom *= Number.parseFloat(getComputedStyle(node).zoom) || 1;
      }
      const rect = element.getBoundingClientRect();
      const x = rect.left + rect.width / 2;
      const y = rect.top + rect.height / 2;
      for (const candidate of [
        { x, y },
        { x: (x + scrollX) * zoom - scrollX, y: (y + scrollY) * zoom - scrollY },
      ]) {
        const hit = document.elementFromPoint(candidate.x, candidate.y);
        if (hit !== null && element.contains(hit))
          return { x: Math.round(candidate.x), y: Math.round(candidate.y) };
      }
      return null;
    }, selector);
    if (spot === null) throw new Error(`${selector} is not on screen where a click could reach it`);
    await driver
      .actions()
      .move({ origin: Origin.VIEWPORT, ...spot })
      .click()
      .perform();
  };
  const engine = {
    name: 'WebKitGTK',
    run,
    async runAsync(fn, ...args) {
      const result = await driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
        (${fn.toString()})(...Array.prototype.slice.call(arguments, 0, -1)).then(
          (value) => done({ value }),
          (problem) => done({ error: String(problem?.message ?? problem) }),
        );`,
        ...args,
      );
      if (result?.error !== undefined) throw new Error(result.error);
      return result.value;
    },
    async click(selector) {
      await waitFor(`${selector} to be visible and enabled`, async () => {
        const seen = await run(pageState, selector);
        return { done: seen?.visible === true && seen.enabled, seen };
      });
      await waitFor(`a click on ${selector} to land`, async () => {
        try {
          await driver.findElement(By.css(selector)).click();
          return { done: true, seen: 'clicked' };
        } catch (problem) {
          if (problem instanceof webDriverError.ElementClickInterceptedError) {
            await run(
              (target) => document.querySelector(target)?.scrollIntoView({ block: 'center' }),
              selector,
            );
            return { done: false, seen: problem.message };
          }
          if (problem instanceof webDriverError.ElementNotInteractableError) {
            await clickWherePainted(selector);
            return { done: true, seen: 'clicked where painted' };
          }
          throw problem;
        }
      });
    },
    async typeThenEnter(selector, text) {
      await engine.click(selector);
      await driver
        .actions()
        .keyDown(Key.CONTROL)
        .sendKeys('a')
        .keyUp(Key.CONTROL)
        .sendKeys(text)
        .perform();
      await driver.actions().sendKeys(Key.ENTER).perform();
    },
    async load(reload) {
      if (reload) await driver.navigate().refresh();
      else await driver.get(url);
      await settle(engine);
    },
    async close() {
      await driver.quit().catch(() => undefined);
      await stopDriver();
    },
  };
  try {
    await engine.load(false);
  } catch (problem) {
    await engine.close();
    throw problem;
  }
  return engine;
}

/** Waits until the page has started and its splash has gone, then installs the probe. */
async function settle(engine) {
  await waitFor(
    'the page start-up to finish and the splash to leave',
    async () => {
      const seen = await engine.run(startupState);
      return { done: seen.done === 'true' && !seen.splash, seen };
    },
    60_000,
  );
  await engine.run(installProbe);
}

async function waitForClass(engine, selector, className) {
  await waitFor(`${selector} to have class "${className}"`, async () => {
    const seen = await engine.run(pageState, selector);
    return {
      done: seen?.className.split(/\s+/).includes(className) === true,
      seen: seen?.className,
    };
  });
}

/** Arms the probe, lets `act` do the user's action, and returns what the page measured. */
async function measure(engine, watched, expected, act, { startEvent = 'click', marks } = {}) {
  await engine.run(
    (selector, text, event, marksSelector) =>
      window.__recordsBench.arm(selector, text, event, marksSelector),
    watched,
    expected,
    startEvent,
    marks ?? null,
  );
  await act();
  const {
    start,
    end,
    marks: marked,
  } = await engine.runAsync((limit) => window.__recordsBench.wait(limit), conditionTimeoutMs);
  return { shown: end - start, marks: marked === null ? null : marked - start };
}

// The recorded Monday-to-Saturday days of a month, for picking a different one each run.
function recordedDaysOf(year, month) {
  const days = [];
  for (
    let day = new Date(Date.UTC(year, month, 1));
    day.getUTCMonth() === month;
    day.setUTCDate(day.getUTCDate() + 1)
  ) {
    if (day.getUTCDay() !== 0) days.push(day.toISOString().slice(0, 10));
  }
  return days;
}

// Years the page has not read after a fresh load: 2025 is read at start-up.
const coldYears = (count) => Array.from({ length: count }, (_, run) => 2016 + (run % 9));

async function recordsListLoad(engine) {
  const cold = [];
  const marks = [];
  const coldDays = recordedDaysOf(2024, 11);
  for (let run = 0; run < runs; run += 1) {
    await engine.load(true);
    await engine.click('#trackingResultsTab');
    await engine.click('#dailyResultDateButton');
    // The calendar opens on October 2025; January 2025 is the last month of a year already read.
    while ((await engine.run(pageState, '#recordCalendarMonth')).text !== 'Ocak 2025') {
      await engine.click('#recordCalendarPrev');
    }
    await waitForClass(engine, '#recordCalendarDays [data-date="2025-01-02"]', 'recorded');
    const day = coldDays[run % coldDays.length];
    const figures = await measure(
      engine,
      '#dailyResultTitle',
      `${longDate(day)} · Gündüz`,
      // Stepping into December 2024 starts reading 2024; the day is chosen before it arrives.
      () =>
        engine.run(clickBoth, '#recordCalendarPrev', `#recordCalendarDays [data-date="${day}"]`),
      { marks: '#recordCalendarDays [data-date^="2024-12-"].recorded' },
    );
    cold.push(figures.shown);
    marks.push(figures.marks);
  }
  // The same year again: each run steps one month back within 2024 and picks a day.
  const warm = [];
  for (let run = 0; run < runs; run += 1) {
    const month = 10 - (run % 11);
    const day = recordedDaysOf(2024, month)[run % 20];
    await engine.click('#dailyResultDateButton');
    const title = `${monthNames[month]} 2024`;
    while ((await engine.run(pageState, '#recordCalendarMonth')).text !== title) {
      await engine.click('#recordCalendarPrev');
    }
    await waitForClass(engine, `#recordCalendarDays [data-date="${day}"]`, 'recorded');
    const figures = await measure(engine, '#dailyResultTitle', `${longDate(day)} · Gündüz`, () =>
      engine.click(`#recordCalendarDays [data-date="${day}"]`),
    );
    warm.push(figures.shown);
  }
  return [
    { measure: 'records list load', kind: 'cold', times: cold },
    { measure: '  calendar marks', kind: 'cold', times: marks },
    { measure: 'records list load', kind: 'warm', times: warm },
  ];
}

// The reports tab opens and closes its list of reports; the page may start with it open.
async function openReport(engine, tab) {
  if (!(await engine.run(pageState, '#trackingReportSubnav')).visible) {
    await engine.click('#trackingMonthlyTab');
  }
  await engine.click(tab);
}

async function openMonthPickerAt(engine, year) {
  await engine.click('#monthlyResultMonthButton');
  for (;;) {
    const shown = Number((await engine.run(pageState, '#monthlyMonthPickerYear')).text);
    if (shown === year) return;
    await engine.click(shown > year ? '#monthlyMonthPickerPrev' : '#monthlyMonthPickerNext');
  }
}

async function monthReport(engine) {
  const cold = [];
  const years = coldYears(runs);
  for (const year of years) {
    await engine.load(true);
    await openReport(engine, '#monthlyReportTab');
    await openMonthPickerAt(engine, year);
    const figures = await measure(engine, '#monthlyResultTitle', `Mart ${year}`, () =>
      engine.click(`#monthlyMonthPickerMonths [data-month="${year}-03"]`),
    );
    cold.push(figures.shown);
  }
  // The same year again, another month each run.
  const year = years.at(-1);
  const warm = [];
  for (let run = 0; run < runs; run += 1) {
    const month = [4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 2][run % 11];
    await openMonthPickerAt(engine, year);
    const figures = await measure(
      engine,
      '#monthlyResultTitle',
      `${monthNames[month]} ${year}`,
      () => engine.click(`#monthlyMonthPickerMonths [data-month="${year}-${pad(month + 1)}"]`),
    );
    warm.push(figures.shown);
  }
  return [
    { measure: 'month report', kind: 'cold', times: cold },
    { measure: 'month report', kind: 'warm', times: warm },
  ];
}

async function yearReport(engine) {
  const cold = [];
  for (const year of coldYears(runs)) {
    await engine.load(true);
    await openReport(engine, '#yearlyReportTab');
    const figures = await measure(
      engine,
      '#yearlyResultTitle',
      `${year} Yıllık Rapor`,
      () => engine.typeThenEnter('#yearlyResultYear', String(year)),
      { startEvent: 'keydown' },
    );
    cold.push(figures.shown);
  }
  // The same year, another measure each run: the whole view is drawn again from the book.
  const warm = [];
  const order = ['profit', 'efficiency', 'volume'];
  for (let run = 0; run < runs; run += 1) {
    const next = order[run % order.length];
    const figures = await measure(engine, '#yearlyChartTitle', measureTitles[next], () =>
      engine.click(`[data-yearly-measure="${next}"]`),
    );
    warm.push(figures.shown);
  }
  return [
    { measure: 'year report', kind: 'cold', times: cold },
    { measure: 'year report', kind: 'warm (measure)', times: warm },
  ];
}

async function pageFigures(engine) {
  const calls = (await engine.runAsync(hostCallTimes, runs)).map(({ name, times }) => ({
    measure: `host: ${name}`,
    kind: 'alone',
    times,
  }));
  return [
    ...calls,
    ...(await recordsListLoad(engine)),
    ...(await monthReport(engine)),
    ...(await yearReport(engine)),
  ].map((row) => ({ ...row, engine: engine.name }));
}

// ---------------------------------------------------------------- the desktop program

/**
 * One start by startup_bench: exec to the window mapped (the store is opened and checked
 * before), to the first painted frame, and to what it calls the page script running, which
 * the page reports only once its start-up, record reads included, is done.
 */
async function startOnce(dataHome) {
  const child = spawn('build/bench/startup_bench', ['build/verimora-pro', '1'], {
    env: { ...process.env, XDG_DATA_HOME: dataHome },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  let figures = null;
  for await (const line of createInterface({ input: child.stdout })) {
    const match =
      /window mapped\s+([\d.]+) ms, page script running\s+([\d.]+) ms, first page frame\s+([\d.]+) ms/.exec(
        line,
      );
    if (match !== null) {
      figures = { mapped: Number(match[1]), ready: Number(match[2]), painted: Number(match[3]) };
    }
  }
  const code = child.exitCode ?? (await new Promise((done) => child.once('exit', done)));
  if (code !== 0 || figures === null)
    throw new Error(`startup_bench ended with ${code} and no figures`);
  return figures;
}

/** A data home holding `database` (and its write-ahead log) as the desktop program keeps it. */
async function dataHomeWith(database) {
  const home = await mkdtemp(join(tmpdir(), 'verimora-home-'));
  if (database === null) return home;
  const folder = join(home, 'verimora-pro');
  await mkdir(folder);
  const names = await readdir(database.dir);
  for (const suffix of ['', '-wal']) {
    if (names.includes(`verimora.db${suffix}`)) {
      await copyFile(
        join(database.dir, `verimora.db${suffix}`),
        join(folder, `verimora.db${suffix}`),
      );
    }
  }
  return home;
}

/** Deletes the shifts of `year`, a few at once; returns how many shifts are left. */
async function withoutYear(url, year) {
  const listed = await invoke(url, 'records_list', { from: `${year}-01-01`, to: `${year}-12-31` });
  const queue = listed.map((record) => record.id);
  await Promise.all(
    Array.from({ length: 8 }, async () => {
      for (let id = queue.shift(); id !== undefined; id = queue.shift()) {
        await invoke(url, 'record_delete', { id });
      }
    }),
  );
  const years = await invoke(url, 'records_years');
  let left = 0;
  for (const kept of years) {
    left += (await invoke(url, 'records_list', { from: `${kept}-01-01`, to: `${kept}-12-31` }))
      .length;
  }
  return left;
}

// ---------------------------------------------------------------- figures

function spread(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return { median: sorted[Math.floor(sorted.length / 2)], min: sorted[0], max: sorted.at(-1) };
}

// Engines side by side under each measure, in the order the measures were taken.
function printTable(unsorted) {
  const firstOf = (key) => {
    const order = [...new Set(unsorted.map(key))];
    return (row) => order.indexOf(key(row));
  };
  const measureOrder = firstOf((row) => `${row.measure}|${row.kind}`);
  const engineOrder = firstOf((row) => row.engine);
  const rows = [...unsorted].sort(
    (a, b) => measureOrder(a) - measureOrder(b) || engineOrder(a) - engineOrder(b),
  );
  const header = ['measure', 'engine', 'case', 'median ms', 'min', 'max', 'goal'];
  const lines = rows.map((row) => {
    const { median, min, max } = spread(row.times);
    const goal = row.goal ?? (goals[row.measure] !== undefined ? `≤ ${goals[row.measure]} ms` : '');
    return [
      row.measure,
      row.engine,
      row.kind,
      median.toFixed(1),
      min.toFixed(1),
      max.toFixed(1),
      goal,
    ];
  });
  const widths = header.map((title, column) =>
    Math.max(title.length, ...lines.map((line) => line[column].length)),
  );
  const format = (cells) =>
    cells
      .map((cell, column) =>
        column >= 3 && column <= 5 ? cell.padStart(widths[column]) : cell.padEnd(widths[column]),
      )
      .join('  ');
  console.log(format(header));
  for (const line of lines) console.log(format(line));
}

// ---------------------------------------------------------------- the run

const hasDisplay = (process.env.DISPLAY ?? '') !== '';
console.log(
  `== tracking pages over ${recordCount} saved shifts (Chromium, WebKitGTK) and start-up with them against none`,
);
const recordsDir = await mkdtemp(join(tmpdir(), 'verimora-records-'));
const emptyDir = await mkdtemp(join(tmpdir(), 'verimora-norecords-'));
const olderDir = await mkdtemp(join(tmpdir(), 'verimora-older-'));
const homes = [];
const rows = [];
let serve = null;
try {
  serve = await startServe(recordsDir);
  // A returning user: the start-up guide has been dismissed and stays out of the measured page.
  await invoke(serve.url, 'store_put', { key: 'preferences.onboardingHidden', value: true });

  const chromiumEngine = await openChromium(serve.url);
  try {
    const template = await savedTemplate(chromiumEngine.page, serve.url);
    const saved = await saveRecords(serve.url, template);
    console.log(
      `${recordCount} shifts saved in ${saved.seconds.toFixed(1)} s, ${saved.first} to ${saved.last} ` +
        `(years ${saved.years.join(', ')}); payload ${saved.payloadBytes} B, summary ${saved.summaryBytes} B each`,
    );
    await chromiumEngine.load(false);
    rows.push(...(await pageFigures(chromiumEngine)));
  } finally {
    await chromiumEngine.close();
  }
  const plainEngine = await openChromium(serve.url, { uncompressed: true });
  try {
    rows.push(...(await pageFigures(plainEngine)));
  } finally {
    await plainEngine.close();
  }

  if (hasDisplay) {
    const webkitEngine = await openWebKit(serve.url);
    try {
      rows.push(...(await pageFigures(webkitEngine)));
    } finally {
      await webkitEngine.close();
    }
  }
  await serve.stop();

  if (hasDisplay) {
    // The same program state without records: a store that only knows the guide was dismissed.
    serve = await startServe(emptyDir);
    await invoke(serve.url, 'store_put', { key: 'preferences.onboardingHidden', value: true });
    await serve.stop();
    // The same records less those of 2025, the year the pages open on: tells the cost of
    // the database's size from the cost of what start-up reads and draws.
    for (const suffix of ['', '-wal']) {
      const name = `verimora.db${suffix}`;
      if ((await readdir(recordsDir)).includes(name))
        await copyFile(join(recordsDir, name), join(olderDir, name));
    }
    serve = await startServe(olderDir);
    const older = await withoutYear(serve.url, 2025);
    await serve.stop();
    const cases = [
      ['no data folder (first start)', null],
      ['no records', { dir: emptyDir }],
      [`${older} records, none in 2025`, { dir: olderDir }],
      [`${recordCount} records`, { dir: recordsDir }],
    ];
    const startup = [];
    for (const [name, database] of cases) {
      const home = await dataHomeWith(database);
      homes.push(home);
      startup.push({ name, home, mapped: [], painted: [], ready: [] });
    }
    // The cases take turns, so a slow spell of the machine does not fall on one of them only.
    for (let run = 0; run < runs; run += 1) {
      for (const entry of startup) {
        const { mapped, painted, ready } = await startOnce(entry.home);
        entry.mapped.push(mapped);
        entry.painted.push(painted);
        entry.ready.push(ready);
      }
    }
    for (const [what, key] of [
      ['start-up: window mapped', 'mapped'],
      ['start-up: first frame', 'painted'],
      ['start-up: page ready', 'ready'],
    ]) {
      for (const { name, [key]: times } of startup)
        rows.push({ measure: what, engine: 'desktop', kind: name, times });
    }
    const times = (name, key) => startup.find((entry) => entry.name === name)[key];
    // The cases take turns, so run i of one case and run i of another started moments apart:
    // the median of those paired differences sees through the machine's slow and fast spells,
    // which move every case's own median by more than the goal.
    const pairedDifference = (name, baseline, key) => {
      const base = times(baseline, key);
      return spread(times(name, key).map((time, run) => time - base[run])).median;
    };
    const signed = (difference) => `${difference >= 0 ? '+' : ''}${difference.toFixed(1)} ms`;
    console.log('');
    for (const [what, key] of [
      ['window mapped', 'mapped'],
      ['first frame', 'painted'],
      ['page ready', 'ready'],
    ]) {
      const withRecords = `${recordCount} records`;
      const olderRecords = `${older} records, none in 2025`;
      console.log(
        `start-up, ${what}: ${withRecords} ${spread(times(withRecords, key)).median.toFixed(1)} ms, ` +
          `${signed(pairedDifference(withRecords, 'no records', key))} on no records (goal ≤ 50 ms), ` +
          `${signed(pairedDifference(withRecords, 'no data folder (first start)', key))} on a first start; ` +
          `${older} records none in 2025: ${signed(pairedDifference(olderRecords, 'no records', key))} on no records ` +
          '(medians of paired runs)',
      );
    }
  } else {
    console.log(
      '\nNo display: WebKitGTK and the desktop start-up were left out (run under xvfb-run).',
    );
  }

  console.log(
    `\nmedian of ${runs}, ms. host: one call alone through the page's bridge; records, month and year: ` +
      'from the click or Enter the page receives until it shows the result; start-up: from exec',
  );
  printTable(rows);
} finally {
  await serve?.stop();
  for (const folder of [recordsDir, emptyDir, olderDir, ...homes])
    await rm(folder, { recursive: true, force: true });
}
