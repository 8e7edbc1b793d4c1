// From a key to the screen: for every text and number field of the program, dialogs included,
// the time from a key press sent through XTEST (as a keyboard's would arrive) to the first
// change of the field's pixels on the X screen, in three places under Xvfb:
// - "WebKit": WebKitGTK's MiniBrowser driven by WebKitWebDriver, with the desktop program's
//   engine settings (no composited layers: WEBKIT_DISABLE_COMPOSITING_MODE, which the engine
//   reads as the program's hardware acceleration policy "never");
// - "desktop": the program's own window (build/verimora-pro), for the fields that are on
//   screen without scrolling, clicked at the places the WebKit run found (one engine, one layout);
// - "Chromium": a Chromium --app window, driven by Playwright, painting in software.
// The fields are read from the live page in each view (every visible, enabled text-like input
// and textarea), so a new field is measured without being named here; those no view reached
// are listed at the end.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" node bench/keystroke_paint.mjs [KEYS] [FIELD_REGEX]
//
// KEYS (default 12) keys per field, each after the field has been still for a while, as a
// typist's next key; FIELD_REGEX keeps only the fields whose row name matches. What a figure
// includes: the X server passing the key on, the engine's event handling, the page's handlers,
// style, layout, paint, and the frame reaching the window. The caret does not blink (the GTK
// setting), so the only change in the field is the key's. Budget per field and engine: median
// at most 16 ms and p90 at most 33 ms. With VERIMORA_KEYSTROKE_CSS the given style is added to
// the page in the WebKit and Chromium views, to try a change before building it;
// VERIMORA_KEYSTROKE_ENGINES, VERIMORA_KEYSTROKE_SHOTS and VERIMORA_KEYSTROKE_EACH_KEY are
// described where they are read. A field's first key after its text is selected types over it,
// as a user replaces a value. Prints only.

import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';
import { Builder, Capabilities } from 'selenium-webdriver';

const keysPerField = Number(process.argv[2] ?? 12);
const fieldFilter = process.argv[3] === undefined ? null : new RegExp(process.argv[3], 'iu');
const probe = 'build/bench/keystroke_probe';
const viewport = { width: 1440, height: 900 };
const budget = { median: 16, p90: 33 };
const markerColour = 'ff00fe';
const extraCss = process.env.VERIMORA_KEYSTROKE_CSS ?? '';
const conditionTimeoutMs = 30_000;
const shotsDir = process.env.VERIMORA_KEYSTROKE_SHOTS;
// With VERIMORA_KEYSTROKE_EACH_KEY set, each row also lists every key's time, in typing order.
const showEachKey = process.env.VERIMORA_KEYSTROKE_EACH_KEY !== undefined;

/** With VERIMORA_KEYSTROKE_SHOTS=DIR, the screen as each view opens, to check the walk. */
function shot(engineName, viewName) {
  if (shotsDir === undefined) return;
  mkdirSync(shotsDir, { recursive: true });
  execFileSync('import', ['-window', 'root', join(shotsDir, `${engineName} ${viewName}.png`)]);
}

const delay = (ms) => new Promise((done) => setTimeout(done, ms));

async function waitFor(what, probeOnce, timeoutMs = conditionTimeoutMs) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      const { done, seen } = await probeOnce();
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

function xdotool(...args) {
  execFileSync('xdotool', args.map(String));
}

/** Replaces what the focused field holds with `text`. */
function typeText(text) {
  xdotool('key', 'ctrl+a', 'BackSpace');
  xdotool('type', '--delay', '30', text);
}

/** Until the screen's `area` (root coordinates) has been still for `ms`. */
function stillScreen(area, ms = 300) {
  try {
    execFileSync(probe, ['--still', area.x, area.y, area.width, area.height, ms].map(String));
  } catch {
    throw new Error(`the screen at ${JSON.stringify(area)} did not settle within 30 s`);
  }
}

function freshHome() {
  const home = mkdtempSync(join(tmpdir(), 'verimora-keystroke-'));
  // No blinking caret: its blink would pass for a key's paint.
  mkdirSync(join(home, 'config', 'gtk-3.0'), { recursive: true });
  writeFileSync(
    join(home, 'config', 'gtk-3.0', 'settings.ini'),
    '[Settings]\ngtk-cursor-blink = false\n',
  );
  return {
    home,
    env: {
      ...process.env,
      HOME: home,
      XDG_CONFIG_HOME: join(home, 'config'),
      XDG_DATA_HOME: join(home, 'data'),
      XDG_CACHE_HOME: join(home, 'cache'),
      GSETTINGS_BACKEND: 'memory',
    },
  };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function stopped(child, signal = 'SIGTERM') {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill(signal);
  const ended = await Promise.race([exited.then(() => true), delay(10_000).then(() => false)]);
  if (!ended) child.kill('SIGKILL');
}

// A returning user: the start-up guide and the warning before a standard's first edit have been
// dismissed, and stay out of the measured page.
const dismissed = ['preferences.onboardingHidden', 'preferences.standardWarningHidden'];

async function startServe(home, env, dataDir = join(home, 'data')) {
  const serve = spawn('build/verimora-serve', ['--port', '0', '--data-dir', dataDir], {
    env,
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = await new Promise((resolve, reject) => {
    createInterface({ input: serve.stdout }).once('line', resolve);
    serve.once('exit', (code) => reject(new Error(`verimora-serve ended (${code})`)));
  });
  for (const key of dismissed) {
    const reply = await fetch(new URL('/__host/invoke', url), {
      method: 'POST',
      headers: { Origin: new URL(url).origin, 'Content-Type': 'application/json' },
      body: JSON.stringify({ name: 'store_put', args: { key, value: true } }),
    });
    if ((await reply.json())?.ok !== true) throw new Error(`store_put ${key} was refused`);
  }
  return { serve, url };
}

// ---------------------------------------------------------------- in the page

/** Every text-like field of the document with what the run needs to know of it. */
function pageFields() {
  const textLike = new Set(['text', 'search', 'email', 'number', 'tel', 'url', 'password']);
  const fields = [...document.querySelectorAll('input, textarea')].filter(
    (field) => field instanceof HTMLTextAreaElement || textLike.has(field.type),
  );
  const unique = (selector) => document.querySelectorAll(selector).length === 1;
  const selectorOf = (field) => {
    const tag = field.localName;
    if (field.id !== '') return `#${CSS.escape(field.id)}`;
    for (const attribute of ['aria-label', 'data-product', 'name', 'placeholder']) {
      const value = field.getAttribute(attribute);
      const selector = `${tag}[${attribute}="${CSS.escape(value ?? '')}"]`;
      if (value !== null && unique(selector)) return selector;
    }
    const path = [];
    for (let node = field; node !== null && node !== document.body; node = node.parentElement) {
      if (node.id !== '') {
        path.unshift(`#${CSS.escape(node.id)}`);
        break;
      }
      const index = [...(node.parentElement?.children ?? [])].indexOf(node) + 1;
      path.unshift(`${node.localName}:nth-child(${index})`);
    }
    return path.join(' > ');
  };
  const nameOf = (field) => {
    const labelled =
      field.getAttribute('aria-label') ??
      field.labels?.[0]?.textContent ??
      field.closest('label')?.textContent ??
      field.placeholder;
    const text = (labelled ?? '').replace(/\s+/g, ' ').trim();
    return text === '' ? field.id : `${text}${field.id === '' ? '' : ` (#${field.id})`}`;
  };
  return fields.map((field) => {
    const rect = field.getBoundingClientRect();
    const style = getComputedStyle(field);
    const shown =
      rect.width > 4 && rect.height > 4 && style.visibility === 'visible' && style.opacity !== '0';
    const hit = shown
      ? document.elementFromPoint(rect.left + rect.width / 2, rect.top + rect.height / 2)
      : null;
    let scrolled = window.scrollY !== 0;
    for (let node = field.parentElement; node !== null; node = node.parentElement) {
      scrolled ||= node.scrollTop !== 0;
    }
    const inView =
      rect.top >= 0 &&
      rect.left >= 0 &&
      rect.bottom <= innerHeight &&
      rect.right <= innerWidth &&
      hit !== null &&
      field.contains(hit);
    const mode = field.getAttribute('inputmode');
    const dated =
      field.placeholder === 'gg.aa.yyyy' ||
      /Date|From$|To$|Year$/.test(field.id) ||
      field.type === 'number';
    return {
      selector: selectorOf(field),
      name: nameOf(field),
      kind: dated ? 'date' : mode === 'decimal' || mode === 'numeric' ? 'number' : 'text',
      maxLength: field.maxLength > 0 ? field.maxLength : null,
      usable: shown && !field.disabled && !field.readOnly,
      inView,
      scrolled,
      rect: { x: rect.left, y: rect.top, width: rect.width, height: rect.height },
    };
  });
}

/** Brings `selector` into view, where nothing covers its middle; its rectangle, or null. */
function revealed(selector) {
  const field = document.querySelector(selector);
  if (field === null) return null;
  const rect = () => field.getBoundingClientRect();
  const covered = () => {
    const r = rect();
    if (r.top < 0 || r.bottom > innerHeight) return true;
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return hit === null || !field.contains(hit);
  };
  if (covered()) field.scrollIntoView({ block: 'center', inline: 'nearest' });
  if (covered()) return null;
  const r = rect();
  return { x: r.left, y: r.top, width: r.width, height: r.height };
}

/** The middle of `selector` in the viewport, once it is shown and enabled; else null. */
function clickSpot(selector) {
  const element = document.querySelector(selector);
  if (element === null || element.disabled || element.getClientRects().length === 0) return null;
  const visible = () => {
    const r = element.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return hit !== null && element.contains(hit);
  };
  if (!visible()) element.scrollIntoView({ block: 'center' });
  if (!visible()) return null;
  const r = element.getBoundingClientRect();
  return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
}

function showMarker(colour) {
  const marker = document.createElement('div');
  marker.id = '__keystrokeMarker';
  marker.style.cssText = `position:fixed;left:0;top:0;width:12px;height:12px;z-index:2147483647;background:#${colour};pointer-events:none`;
  document.documentElement.append(marker);
}

function hideMarker() {
  document.getElementById('__keystrokeMarker')?.remove();
}

function addStyle(css) {
  const style = document.createElement('style');
  style.textContent = css;
  document.head.append(style);
}

function anyDialogOpen() {
  return [...document.querySelectorAll('[role="dialog"]')].some(
    (dialog) => dialog.getClientRects().length > 0 && dialog.closest('[hidden]') === null,
  );
}

/** The field's rectangle now, and whether it is on screen with nothing scrolled. */
function rectNow(selector) {
  const field = document.querySelector(selector);
  if (field === null) return null;
  const r = field.getBoundingClientRect();
  const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  let scrolled = window.scrollY !== 0;
  for (let node = field.parentElement; node !== null; node = node.parentElement) {
    scrolled ||= node.scrollTop !== 0;
  }
  const inView = r.top >= 0 && r.bottom <= innerHeight && hit !== null && field.contains(hit);
  return {
    onScreen: inView && !scrolled,
    rect: { x: r.left, y: r.top, width: r.width, height: r.height },
  };
}

function isShown(selector) {
  const element = document.querySelector(selector);
  return element !== null && element.getClientRects().length > 0;
}

// ---------------------------------------------------------------- the views

/** The views the run walks through: each is reached from the one before by its steps. */
const views = [
  {
    name: 'Bütün Piliç',
    steps: [
      { click: '#module1Tab' },
      { click: '.scope-option:has(> input[name="wholeScope"][value="carton"])' },
    ],
  },
  {
    name: 'Bütün Piliç, değerleri düzenle',
    steps: [{ click: '#editModeBtn' }, { clickIfShown: '#standardEditWarningConfirmBtn' }],
  },
  {
    name: 'Sırtsız Göğüs',
    steps: [
      { click: '#module2Tab' },
      { click: '.scope-option:has(> input[name="backlessScope"][value="carton"])' },
    ],
  },
  {
    name: 'Sırtsız Göğüs, değerleri düzenle',
    steps: [{ click: '#backlessEditModeBtn' }, { clickIfShown: '#standardEditWarningConfirmBtn' }],
  },
  { name: 'Aylık Operasyon', steps: [{ click: '#module3Tab' }] },
  {
    name: 'Aylık Operasyon, değerleri düzenle',
    steps: [
      { click: '#projectionEditModeBtn' },
      { clickIfShown: '#standardEditWarningConfirmBtn' },
      { click: '#addProjectionExpenseBtn' },
    ],
  },
  {
    name: 'Hesapları Karşılaştır',
    steps: [{ click: '#module1Tab' }, { click: '#compareScenariosBtn' }],
  },
  {
    name: 'Hesapları Karşılaştır, adını değiştir',
    steps: [
      { click: '#scenarioCompareName', type: 'ekim fiyatlari' },
      { click: '#scenarioCompareSaveBtn' },
      { click: '#scenarioCompareChoices .scenario-action' },
    ],
    leave: true,
  },
  { name: 'Günlük Veri Girişi', steps: [{ click: '#trackingEntryTab' }] },
  { name: 'Kayıtlar', steps: [{ click: '#trackingResultsTab' }] },
  { name: 'Kayıtları Dışa Aktar', steps: [{ click: '#recordsExportBtn' }], leave: true },
  {
    name: 'Aylık Rapor',
    steps: [{ click: '#trackingMonthlyTab' }, { click: '#monthlyReportTab' }],
  },
  { name: 'Yıllık Rapor', steps: [{ click: '#yearlyReportTab' }] },
  { name: 'Ayarlar', steps: [{ click: '#headerSettingsBtn' }], leave: true },
  {
    name: 'Geri bildirim',
    steps: [{ click: '#brandAboutBtn' }, { click: '#openFeedbackBtn' }],
    leave: true,
  },
];

function keysFor(field, count) {
  const source =
    field.kind === 'text' ? 'kasimfiyatlari' : field.kind === 'date' ? '01022026' : '1234567890';
  const chunk = Math.min(field.maxLength ?? Infinity, source.length);
  const chunks = [];
  for (let left = count; left > 0; left -= chunk) {
    const size = Math.min(chunk, left);
    chunks.push(source.repeat(Math.ceil(size / source.length)).slice(0, size));
  }
  return chunks;
}

/** The part of the field the probe watches, in root coordinates: where typed text appears. */
function watched(rect, origin) {
  return {
    x: Math.round(origin.x + rect.x + 2),
    y: Math.round(origin.y + rect.y + 2),
    width: Math.max(4, Math.min(900, Math.round(rect.width) - 4)),
    height: Math.max(4, Math.min(44, Math.round(rect.height) - 4)),
  };
}

/** Types the chunks into the focused field, each over its selected text; every key's time. */
function typeChunks(area, chunks) {
  const times = [];
  let missed = 0;
  let idleChanges = 0;
  for (const chunk of chunks) {
    // As a user replaces a value: select it all, and the first key types over it.
    xdotool('key', 'ctrl+a');
    stillScreen(area, 200);
    const seen = JSON.parse(
      execFileSync(probe, [area.x, area.y, area.width, area.height, chunk].map(String), {
        encoding: 'utf8',
      }),
    );
    times.push(...seen.ms);
    missed += seen.missed;
    idleChanges += seen.idleChanges;
  }
  return { times, missed, idleChanges };
}

/**
 * Walks the views in a page an engine shows, measuring every usable field; returns the rows and
 * the plan the desktop window follows (the clicks, and the fields on screen without scrolling).
 */
async function walk(engine) {
  const rows = [];
  const plan = [];
  const origin = engine.origin;
  const screenArea = { x: origin.x, y: origin.y, ...viewport };
  const seenSelectors = new Set();
  for (const view of views) {
    const planned = { name: view.name, clicks: [], fields: [], leave: view.leave === true };
    let reached = true;
    for (const step of view.steps) {
      const selector = step.click ?? step.clickIfShown;
      if (step.clickIfShown !== undefined) {
        stillScreen(screenArea, 300);
        if (!(await engine.run(isShown, selector))) continue;
      }
      const spot = await waitFor(
        `${selector} to be clickable`,
        async () => {
          const seen = await engine.run(clickSpot, selector);
          return { done: seen !== null, seen };
        },
        10_000,
      ).catch((problem) => {
        engine.problems.push(`${view.name}: ${problem.message}`);
        return null;
      });
      if (spot === null) {
        reached = false;
        break;
      }
      xdotool('mousemove', origin.x + spot.x, origin.y + spot.y, 'click', '1');
      if (step.type !== undefined) typeText(step.type);
      planned.clicks.push({ ...spot, type: step.type });
      stillScreen(screenArea, 300);
    }
    if (!reached) {
      // What stood in the way is kept for a look, and the walk goes on from a closed dialog.
      shot(engine.name, `${view.name} (not reached)`);
      xdotool('key', 'Escape');
      stillScreen(screenArea, 300);
      plan.push({ ...planned, skipped: true });
      continue;
    }
    // Off the last control, so no hover or tooltip changes what the fields show.
    xdotool('mousemove', origin.x + viewport.width - 4, origin.y + viewport.height - 4);
    stillScreen(screenArea, 300);
    shot(engine.name, view.name);
    const fields = (await engine.run(pageFields)).filter((field) => field.usable);
    const topFirst = [...fields].sort(
      (a, b) => Number(b.inView && !b.scrolled) - Number(a.inView && !a.scrolled),
    );
    for (const field of topFirst) {
      if (seenSelectors.has(`${view.name} ${field.selector}`)) continue;
      seenSelectors.add(`${view.name} ${field.selector}`);
      const rowName = `${view.name}: ${field.name}`;
      engine.reached.add(field.selector);
      if (fieldFilter !== null && !fieldFilter.test(rowName)) continue;
      const now = await engine.run(rectNow, field.selector);
      const onScreen = now?.onScreen === true;
      const rect = onScreen ? now.rect : await engine.run(revealed, field.selector);
      if (rect === null) continue;
      stillScreen(screenArea, 200);
      const area = watched(rect, origin);
      const clickField = () => {
        xdotool(
          'mousemove',
          area.x + Math.min(20, area.width / 2),
          area.y + area.height / 2,
          'click',
          '1',
        );
        stillScreen(screenArea, 300);
      };
      clickField();
      xdotool('mousemove', origin.x + viewport.width - 4, origin.y + viewport.height - 4);
      const chunks = keysFor(field, keysPerField);
      const result = typeChunks(area, chunks);
      rows.push({ name: rowName, engine: engine.name, ...result });
      if (onScreen) planned.fields.push({ rowName, rect, chunks });
    }
    plan.push(planned);
    if (view.leave) {
      // Escape leaves a renaming before its dialog, and a dialog opened from another one first.
      planned.leaving = [];
      for (let tries = 0; tries < 4 && (await engine.run(anyDialogOpen)); tries += 1) {
        // A dialog that asks before it lets typed work go is answered: go without saving.
        const discard = await engine.run(clickSpot, '#settingsDiscardBtn');
        if (discard !== null) {
          xdotool('mousemove', origin.x + discard.x, origin.y + discard.y, 'click', '1');
          planned.leaving.push(discard);
        } else {
          xdotool('key', 'Escape');
          planned.leaving.push('Escape');
        }
        stillScreen(screenArea, 300);
      }
      await engine.run(() => window.scrollTo(0, 0));
    }
  }
  const all = await engine.run(pageFields);
  engine.unreached = all
    .filter((field) => !engine.reached.has(field.selector))
    .map((field) => field.name);
  return { rows, plan };
}

async function findOrigin(engine) {
  await engine.run(showMarker, markerColour);
  const at = await waitFor(`${engine.name}'s marker on the screen`, async () => {
    try {
      const [x, y] = execFileSync(probe, ['--find', markerColour], { encoding: 'utf8' })
        .trim()
        .split(' ')
        .map(Number);
      return { done: true, seen: { x, y } };
    } catch {
      return { done: false, seen: 'not yet painted' };
    }
  });
  await engine.run(hideMarker);
  return at;
}

async function withWebKit(measure) {
  const { home, env } = freshHome();
  const { serve, url } = await startServe(home, env);
  const port = await freePort();
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: { ...env, WEBKIT_DISABLE_COMPOSITING_MODE: '1' },
    detached: true,
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const exited = new Promise((done) => driverProcess.once('exit', done));
  let driver;
  try {
    const serviceUrl = `http://127.0.0.1:${port}`;
    await waitFor('WebKitWebDriver to answer', async () => {
      const status = await (await fetch(`${serviceUrl}/status`)).json();
      return { done: status.value?.ready === true, seen: status };
    });
    const libdir = execFileSync('pkg-config', ['--variable=libdir', 'webkit2gtk-4.1'], {
      encoding: 'utf8',
    }).trim();
    const capabilities = new Capabilities()
      .setBrowserName('MiniBrowser')
      .set('webkitgtk:browserOptions', {
        binary: join(libdir, 'webkit2gtk-4.1/MiniBrowser'),
        args: ['--automation'],
      });
    driver = await new Builder().usingServer(serviceUrl).withCapabilities(capabilities).build();
    const window = driver.manage().window();
    await window.setRect({ x: 0, y: 0, ...viewport });
    const inner = await driver.executeScript('return { width: innerWidth, height: innerHeight }');
    await window.setRect({
      width: 2 * viewport.width - inner.width,
      height: 2 * viewport.height - inner.height,
    });
    await driver.get(url);
    const engine = {
      name: 'WebKit',
      reached: new Set(),
      problems: [],
      run: (fn, ...args) => driver.executeScript(fn, ...args),
    };
    await waitFor('the page to start in WebKit', async () => ({
      done: await engine.run(() => document.documentElement.dataset.startupDone === 'true'),
    }));
    if (extraCss !== '') await engine.run(addStyle, extraCss);
    engine.origin = await findOrigin(engine);
    return await measure(engine);
  } finally {
    await driver?.quit().catch(() => undefined);
    try {
      process.kill(-driverProcess.pid, 'SIGTERM');
    } catch {
      // Gone already.
    }
    await Promise.race([exited, delay(5000)]);
    await stopped(serve);
    rmSync(home, { recursive: true, force: true });
  }
}

async function withChromium(measure) {
  const { home, env } = freshHome();
  const { serve, url } = await startServe(home, env);
  let context;
  try {
    context = await chromium.launchPersistentContext(join(home, 'chromium'), {
      executablePath: process.env.VERIMORA_CHROMIUM ?? '/usr/bin/chromium',
      headless: false,
      viewport: null,
      env,
      args: [
        `--app=${url}`,
        `--window-size=${viewport.width},${viewport.height}`,
        '--window-position=0,0',
        '--no-sandbox',
        '--test-type',
        '--no-first-run',
        '--disable-gpu',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
    });
    const page = await waitFor('the Chromium app window', async () => {
      const found = context.pages().find((candidate) => candidate.url().startsWith(url));
      return found === undefined
        ? { done: false, seen: context.pages().map((candidate) => candidate.url()) }
        : { done: true, seen: found };
    });
    const engine = {
      name: 'Chromium',
      reached: new Set(),
      problems: [],
      run: (fn, ...args) =>
        page.evaluate(({ source, args }) => new Function(`return (${source})`)()(...args), {
          source: fn.toString(),
          args,
        }),
    };
    await waitFor('the page to start in Chromium', async () => ({
      done: await engine.run(() => document.documentElement.dataset.startupDone === 'true'),
    }));
    if (extraCss !== '') await engine.run(addStyle, extraCss);
    engine.origin = await findOrigin(engine);
    return await measure(engine);
  } finally {
    await context?.close().catch(() => undefined);
    await stopped(serve);
    rmSync(home, { recursive: true, force: true });
  }
}

/** The desktop program's window, walked by the plan the WebKit run made. */
async function desktopRows(plan) {
  const { home, env } = freshHome();
  // The program's own database, written first through the page server.
  const seeding = await startServe(home, env, join(home, 'data', 'verimora-pro'));
  await stopped(seeding.serve);
  const program = spawn('build/verimora-pro', [], { env, stdio: 'ignore' });
  const rows = [];
  try {
    const window = execFileSync(
      'timeout',
      ['60', 'xdotool', 'search', '--sync', '--onlyvisible', '--pid', String(program.pid)],
      { encoding: 'utf8' },
    )
      .trim()
      .split('\n')
      .at(-1);
    const geometry = execFileSync('xdotool', ['getwindowgeometry', '--shell', window], {
      encoding: 'utf8',
    });
    const origin = {
      x: Number(/X=(\d+)/.exec(geometry)[1]),
      y: Number(/Y=(\d+)/.exec(geometry)[1]),
    };
    const screenArea = { ...origin, ...viewport };
    // The start-up scenes play before the page: wait for the page itself to be still.
    await delay(1000);
    stillScreen(screenArea, 1500);
    xdotool('windowfocus', '--sync', window);
    for (const view of plan) {
      if (view.skipped) {
        xdotool('key', 'Escape');
        stillScreen(screenArea, 300);
        continue;
      }
      for (const spot of view.clicks) {
        xdotool('mousemove', origin.x + spot.x, origin.y + spot.y, 'click', '1');
        if (spot.type !== undefined) typeText(spot.type);
        stillScreen(screenArea, 300);
      }
      xdotool('mousemove', origin.x + viewport.width - 4, origin.y + viewport.height - 4);
      stillScreen(screenArea, 300);
      shot('desktop', view.name);
      for (const field of view.fields) {
        const area = watched(field.rect, origin);
        xdotool(
          'mousemove',
          area.x + Math.min(20, area.width / 2),
          area.y + area.height / 2,
          'click',
          '1',
        );
        stillScreen(screenArea, 300);
        xdotool('mousemove', origin.x + viewport.width - 4, origin.y + viewport.height - 4);
        rows.push({ name: field.rowName, engine: 'desktop', ...typeChunks(area, field.chunks) });
      }
      for (const step of view.leaving ?? []) {
        if (step === 'Escape') xdotool('key', 'Escape');
        else xdotool('mousemove', origin.x + step.x, origin.y + step.y, 'click', '1');
        stillScreen(screenArea, 300);
      }
    }
  } finally {
    await stopped(program);
    rmSync(home, { recursive: true, force: true });
  }
  return rows;
}

// ---------------------------------------------------------------- figures

function quantile(sorted, q) {
  if (sorted.length === 0) return Number.NaN;
  return sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
}

function printTable(rows) {
  const order = ['desktop', 'WebKit', 'Chromium'];
  const byName = new Map();
  for (const row of rows) {
    if (!byName.has(row.name)) byName.set(row.name, []);
    byName.get(row.name).push(row);
  }
  const width = Math.min(90, Math.max(...rows.map((row) => row.name.length)));
  console.log(`${'field'.padEnd(width)}  ${'engine'.padEnd(8)}  median ms  p90 ms    n  verdict`);
  let over = 0;
  for (const [name, group] of byName) {
    group.sort((a, b) => order.indexOf(a.engine) - order.indexOf(b.engine));
    for (const row of group) {
      const sorted = [...row.times].sort((a, b) => a - b);
      const median = quantile(sorted, 0.5);
      const p90 = quantile(sorted, 0.9);
      const fits = row.missed === 0 && median <= budget.median && p90 <= budget.p90;
      if (!fits) over += 1;
      const notes = [
        showEachKey ? row.times.map((ms) => ms.toFixed(1)).join(' ') : '',
        row.missed > 0 ? `${row.missed} keys changed nothing` : '',
        row.idleChanges > 0 ? 'changed while idle' : '',
      ].filter((note) => note !== '');
      console.log(
        `${(name.length > width ? `${name.slice(0, width - 1)}…` : name).padEnd(width)}  ${row.engine.padEnd(8)}  ${median.toFixed(1).padStart(9)}  ${p90.toFixed(1).padStart(6)}  ${String(sorted.length).padStart(3)}  ${fits ? 'ok' : 'OVER'}${notes.length > 0 ? ` (${notes.join('; ')})` : ''}`,
      );
    }
  }
  console.log(
    `${over === 0 ? 'every field' : `${over} field rows over`} the budget (median ≤ ${budget.median} ms, p90 ≤ ${budget.p90} ms)`,
  );
}

// VERIMORA_KEYSTROKE_ENGINES=WebKit,desktop,Chromium (the default) picks the views to measure in.
const engines = (process.env.VERIMORA_KEYSTROKE_ENGINES ?? 'WebKit,desktop,Chromium').split(',');
const walkEngine = async (engine) => ({
  ...(await walk(engine)),
  unreached: engine.unreached,
  problems: engine.problems.map((problem) => `${engine.name}: ${problem}`),
});
const none = { rows: [], plan: [], unreached: [], problems: [] };
const webKit =
  engines.includes('WebKit') || engines.includes('desktop') ? await withWebKit(walkEngine) : none;
const desktop = engines.includes('desktop') ? await desktopRows(webKit.plan) : [];
const chromiumRun = engines.includes('Chromium') ? await withChromium(walkEngine) : none;

console.log(
  `Key press (XTEST) to the field's pixels changing on the X screen, ${keysPerField} keys per field`,
);
printTable([...desktop, ...(engines.includes('WebKit') ? webKit.rows : []), ...chromiumRun.rows]);
const unreached = [...new Set([...webKit.unreached, ...chromiumRun.unreached])];
if (unreached.length > 0) console.log(`fields no view reached: ${unreached.join(', ')}`);
for (const problem of [...webKit.problems, ...chromiumRun.problems])
  console.log(`not measured: ${problem}`);
