// From a key to the screen: for every text and number field of the program, dialogs included,
// the time from a key press sent through XTEST (as a keyboard's would arrive) to the first
// change of the field's pixels on the X screen, in three places under Xvfb:
// - "WebKit": WebKitGTK's MiniBrowser driven by WebKitWebDriver, with the desktop program's
//   engine settings (no composited layers: WEBKIT_DISABLE_COMPOSITING_MODE, which the engine
//   reads as the program's hardware acceleration policy "never");
// - "desktop": the program's own window (build/verimora-pro), given every click, key and wheel
//   turn of the WebKit run in the same order (one engine, one layout), each field measured only
//   once it looks there as it did in MiniBrowser before its first key;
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
// VERIMORA_KEYSTROKE_ENGINES, VERIMORA_KEYSTROKE_SHOTS, VERIMORA_KEYSTROKE_EACH_KEY,
// VERIMORA_KEYSTROKE_VIEWS and VERIMORA_KEYSTROKE_PROGRAMS are described where they are read.
// A field's first key after its text is selected types over it, as a user replaces a value; a
// number with a stated ceiling gets keys that stay within it. Views reach fields that show only
// after a step of their own (a saved shift's correction, the dealer and crew boxes of a setting).
// Prints only.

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
// VERIMORA_KEYSTROKE_PROGRAMS=DIR takes both programs (and so the page packed into them) from
// another build folder, such as one built with a page change to try.
const programs = process.env.VERIMORA_KEYSTROKE_PROGRAMS ?? 'build';
const viewport = { width: 1440, height: 900 };
const budget = { median: 16, p90: 33 };
const markerColour = 'ff00fe';
const extraCss = process.env.VERIMORA_KEYSTROKE_CSS ?? '';
const conditionTimeoutMs = 30_000;
const shotsDir = process.env.VERIMORA_KEYSTROKE_SHOTS;
// With VERIMORA_KEYSTROKE_EACH_KEY set, each row also lists every key's time, in typing order.
const showEachKey = process.env.VERIMORA_KEYSTROKE_EACH_KEY !== undefined;
// VERIMORA_KEYSTROKE_VIEWS=REGEX walks only the views whose names match, for a quick look at a few
// fields: each must be reachable by its own steps from where the views before it left the page.
const viewFilter =
  process.env.VERIMORA_KEYSTROKE_VIEWS === undefined
    ? null
    : new RegExp(process.env.VERIMORA_KEYSTROKE_VIEWS, 'iu');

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
  const serve = spawn(join(programs, 'verimora-serve'), ['--port', '0', '--data-dir', dataDir], {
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
    // A value with a stated ceiling ("En fazla 3,500 kg girilebilir.", or a percentage) is typed
    // within it: over it, the page's error line shows above and moves the field away from the
    // watched place.
    const hint = field.closest('.field')?.querySelector('.field-hint')?.textContent ?? '';
    const suffix = field.parentElement?.querySelector('.input-suffix')?.textContent?.trim();
    const ceiling = suffix === '%' ? '100' : /En fazla (\d+(?:,\d+)?)/.exec(hint)?.[1];
    const number = mode === 'decimal' || mode === 'numeric';
    // Behind an open modal dialog a field is out of reach, as it is for a person.
    const modal = [...document.querySelectorAll('[aria-modal="true"]')].find(
      (dialog) => dialog.getClientRects().length > 0,
    );
    const hiddenBy = field.closest('[hidden]');
    return {
      selector: selectorOf(field),
      name: nameOf(field),
      kind: dated
        ? 'date'
        : number && ceiling !== undefined
          ? 'bounded'
          : number
            ? 'number'
            : 'text',
      ceiling: ceiling === undefined ? null : Number(ceiling.replace(',', '.')),
      maxLength: field.maxLength > 0 ? field.maxLength : null,
      value: field.value,
      // Disabled with its fieldset as well as on its own.
      usable:
        shown &&
        !field.matches(':disabled') &&
        !field.readOnly &&
        (modal === undefined || modal.contains(field)),
      // A trap for automated senders, kept off screen and from assistive technology.
      forPeople: field.closest('[aria-hidden="true"]') === null,
      hiddenIn:
        hiddenBy === null
          ? null
          : `${hiddenBy.localName}${hiddenBy.id === '' ? '' : `#${hiddenBy.id}`}${[...hiddenBy.classList].map((name) => `.${name}`).join('')}`,
      inView,
      scrolled,
      rect: { x: rect.left, y: rect.top, width: rect.width, height: rect.height },
    };
  });
}

/**
 * Where `selector` stands: when it is shown and enabled, whether it lies whole inside the viewport
 * and every scrolled box around it with nothing over its middle, and else where a wheel turn over
 * its nearest scrolled box brings it nearer; `mark` changes whenever anything around it scrolls.
 */
function viewState(selector) {
  const element = [...document.querySelectorAll(selector)].find(
    (candidate) => candidate.getClientRects().length > 0,
  );
  if (element === undefined || element.matches(':disabled')) return { missing: true };
  let box = { top: 0, bottom: innerHeight, left: 0, right: innerWidth };
  let mark = window.scrollY;
  let nearest = null;
  for (let node = element.parentElement; node !== null; node = node.parentElement) {
    const style = getComputedStyle(node);
    if (!/auto|scroll/.test(style.overflowY) || node.scrollHeight <= node.clientHeight + 1)
      continue;
    const b = node.getBoundingClientRect();
    nearest ??= b;
    box = {
      top: Math.max(box.top, b.top),
      bottom: Math.min(box.bottom, b.bottom),
      left: Math.max(box.left, b.left),
      right: Math.min(box.right, b.right),
    };
    mark += node.scrollTop * 1e-3;
  }
  const r = element.getBoundingClientRect();
  const middle = { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  const fits =
    r.height <= box.bottom - box.top
      ? r.top >= box.top && r.bottom <= box.bottom
      : middle.y >= box.top && middle.y <= box.bottom;
  const hit = document.elementFromPoint(middle.x, middle.y);
  const rect = { x: r.left, y: r.top, width: r.width, height: r.height };
  const spot = { x: Math.round(middle.x), y: Math.round(middle.y) };
  // Its middle can be clicked even where its edge is cut off at the end of a scroll.
  const middleShown = hit !== null && element.contains(hit);
  if (fits && middleShown) return { shown: true, rect, spot };
  const over = nearest === null ? box : { ...box, top: Math.max(box.top, nearest.top) };
  return {
    shown: false,
    middleShown,
    rect,
    spot,
    mark,
    wheel: {
      x: Math.round(Math.min(Math.max(middle.x, over.left + 8), over.right - 8)),
      y: Math.round((over.top + over.bottom) / 2),
      up: middle.y < (box.top + box.bottom) / 2,
    },
  };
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

function isShown(selector) {
  return [...document.querySelectorAll(selector)].some(
    (element) => element.getClientRects().length > 0,
  );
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
    steps: [
      { click: '#module1Tab' },
      { click: '#compareScenariosBtn', then: '#scenarioCompareName' },
    ],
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
  {
    name: 'Kayıtları Dışa Aktar',
    steps: [{ click: '#recordsExportBtn', then: '#recordsExportFrom' }],
    leave: true,
  },
  {
    name: 'Aylık Rapor',
    steps: [{ click: '#trackingMonthlyTab' }, { click: '#monthlyReportTab' }],
  },
  { name: 'Yıllık Rapor', steps: [{ click: '#yearlyReportTab' }] },
  {
    name: 'Ayarlar',
    steps: [{ click: '#headerSettingsBtn', then: '#firmNameInput' }],
    leave: true,
  },
  {
    name: 'Geri bildirim',
    steps: [{ click: '#brandAboutBtn' }, { click: '#openFeedbackBtn', then: '#feedbackMessage' }],
    leave: true,
  },
  {
    // The shared server's connection fields are enabled once that place is chosen.
    name: 'Ayarlar, paylaşılan sunucu',
    steps: [
      { click: '#headerSettingsBtn', then: '#dataLocationShared' },
      { click: '#dataLocationShared', then: '#dataLocationHost:enabled' },
    ],
    onlyNew: true,
    leave: true,
  },
  {
    // A saved shift of its own, so its purchase prices can be corrected: a fresh day with two
    // weights and one product, saved through its question, opened from the saved notice.
    name: 'Alış Fiyatını Düzelt',
    steps: [
      { click: '#trackingEntryTab', then: '#newDailyRecordBtn' },
      { click: '#newDailyRecordBtn' },
      { clickIfShown: '#dailyConfirmAcceptBtn' },
      { click: '#dailyWholeKg', type: '700' },
      { click: '#dailyBacklessKg', type: '300' },
      { click: 'input[data-product="Kalçalı But"]', type: '120' },
      {
        click: '#saveDailyRecordBtn',
        then: '#dailyConfirmOverlay:not([hidden]) #dailyConfirmAcceptBtn, #dailySavedOpenBtn',
      },
      { clickIfShown: '#dailyConfirmAcceptBtn', then: '#dailySavedOpenBtn' },
      { click: '#dailySavedOpenBtn', then: '#correctPurchasePriceBtn:enabled' },
      { click: '#correctPurchasePriceBtn', then: '#purchaseCorrectionWhole' },
    ],
    leave: true,
  },
  {
    // The dealer and crew boxes show only with their setting on.
    name: 'Günlük Veri Girişi, bayi ve ekip',
    steps: [
      { click: '#headerSettingsBtn', then: '#showCustomerCrewCheck' },
      { click: '#showCustomerCrewCheck' },
      { click: '#settingsSaveBtn', then: '#settingsSaveBtn:disabled' },
      { key: 'Escape' },
      { click: '#trackingEntryTab', then: '#dailyCustomer' },
    ],
    onlyNew: true,
  },
];

/**
 * Keys for a value under a ceiling: one digit, a comma and zeros, so that every prefix typed is
 * the same number. The largest digit within the ceiling, since a small value can be refused too
 * (an average bird lighter than its main parts).
 */
function boundedKeys(ceiling) {
  const digit = Math.min(9, Math.floor(ceiling));
  return digit >= 1 ? `${digit},000` : '0,5';
}

/**
 * Keys for a number field that holds a value: values of its shape, its digits replaced and its
 * comma kept ("750" → "123", "456"), as a user puts another amount of the same size; twelve digits
 * of grams would make the parts heavier than the bird, and the error line moves the field.
 */
function shapedChunks(value, count) {
  const chunks = [];
  let next = 0;
  for (let left = count; left > 0; left -= value.length) {
    const chunk = [...value.slice(0, Math.min(value.length, left))]
      .map((character) => {
        if (!/\d/.test(character)) return character;
        next += 1;
        return String(((next - 1) % 9) + 1);
      })
      .join('');
    chunks.push(chunk);
  }
  return chunks;
}

function keysFor(field, count) {
  if (field.kind === 'number' && /^\d+(,\d+)?$/.test(field.value)) {
    return shapedChunks(field.value, count);
  }
  const source = {
    text: 'kasimfiyatlari',
    date: '01022026',
    number: '1234567890',
    bounded: field.kind === 'bounded' ? boundedKeys(field.ceiling) : '',
  }[field.kind];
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

/** The screen's pixels in `area` (root coordinates), as raw RGB. */
function pixelsAt(area) {
  return execFileSync(
    'import',
    [
      '-window',
      'root',
      '-crop',
      `${area.width}x${area.height}+${area.x}+${area.y}`,
      '-depth',
      '8',
      'rgb:-',
    ],
    { maxBuffer: 64 * 1024 * 1024 },
  );
}

/** The share of pixels that differ between two captures of one size. */
function differingShare(a, b) {
  if (a.length !== b.length) return 1;
  let differing = 0;
  for (let at = 0; at < a.length; at += 3) {
    if (a[at] !== b[at] || a[at + 1] !== b[at + 1] || a[at + 2] !== b[at + 2]) differing += 1;
  }
  return differing / (a.length / 3);
}

/**
 * Does one step of the walk in the window at `origin`: a wheel turn, a click (with typing after
 * it) or a key; the same steps replayed in the desktop window take its page to the same place,
 * since it is the same engine with the same layout.
 */
function perform(action, origin, screenArea) {
  if (action.wheel !== undefined) {
    const { x, y, up } = action.wheel;
    xdotool('mousemove', origin.x + x, origin.y + y, 'click', up ? '4' : '5');
    stillScreen(screenArea, 150);
    return;
  }
  if (action.key !== undefined) xdotool('key', action.key);
  else xdotool('mousemove', origin.x + action.x, origin.y + action.y, 'click', '1');
  if (action.type !== undefined) typeText(action.type);
  stillScreen(screenArea, 300);
}

/**
 * Turns the wheel over the page until `selector` lies whole in view, uncovered (each turn goes
 * into `actions`); where it then stands, or null when no turn brings it nearer.
 */
async function scrolledTo(engine, selector, actions, screenArea) {
  let lastMark = null;
  let idleTurns = 0;
  for (let turn = 0; turn < 150; turn += 1) {
    const state = await engine.run(viewState, selector);
    if (state.missing === true) return null;
    if (state.shown) return state;
    idleTurns = state.mark === lastMark ? idleTurns + 1 : 0;
    if (idleTurns >= 3) return state.middleShown ? state : null;
    lastMark = state.mark;
    const action = { wheel: state.wheel };
    perform(action, engine.origin, screenArea);
    actions.push(action);
  }
  return null;
}

/** Waits for `selector` to be shown and enabled, then scrolls it into view; where it stands. */
async function reach(engine, selector, actions, screenArea, timeoutMs = 10_000) {
  await waitFor(
    `${selector} to be shown and enabled`,
    async () => {
      const seen = await engine.run(viewState, selector);
      return { done: seen.missing !== true, seen };
    },
    timeoutMs,
  );
  const state = await scrolledTo(engine, selector, actions, screenArea);
  if (state === null) throw new Error(`no wheel turn brought ${selector} into view`);
  return state;
}

/**
 * Walks the views in a page an engine shows, measuring every usable field; returns the rows and
 * the plan the desktop window follows: every click, key and wheel turn, and for each field what
 * it looked like before its first key.
 */
async function walk(engine) {
  const rows = [];
  const plan = [];
  const origin = engine.origin;
  const screenArea = { x: origin.x, y: origin.y, ...viewport };
  const seenSelectors = new Set();
  for (const view of views) {
    if (viewFilter !== null && !viewFilter.test(view.name)) continue;
    const planned = { name: view.name, actions: [] };
    let reached = true;
    for (const step of view.steps) {
      if (step.key !== undefined) {
        perform(step, origin, screenArea);
        planned.actions.push(step);
        continue;
      }
      const selector = step.click ?? step.clickIfShown;
      if (step.clickIfShown !== undefined) {
        stillScreen(screenArea, 300);
        if (!(await engine.run(isShown, selector))) continue;
      }
      try {
        // A click can miss when the page moves under it (a field left behind tidies itself and
        // grows a line above): where the step names what it opens, it is clicked again.
        for (let tries = 1; ; tries += 1) {
          const { spot } = await reach(engine, selector, planned.actions, screenArea);
          const action = { ...spot, type: step.type };
          perform(action, origin, screenArea);
          planned.actions.push(action);
          if (step.then === undefined) break;
          const opened = await waitFor(
            `${step.then} after a click on ${selector}`,
            async () => ({ done: await engine.run(isShown, step.then) }),
            10_000,
          ).then(
            () => true,
            (problem) => {
              if (tries >= 3) throw problem;
              return false;
            },
          );
          if (opened) break;
        }
      } catch (problem) {
        engine.problems.push(`${view.name}: ${problem.message}`);
        reached = false;
        break;
      }
    }
    if (!reached) {
      // What stood in the way is kept for a look, and the walk goes on from a closed dialog.
      shot(engine.name, `${view.name} (not reached)`);
      const action = { key: 'Escape' };
      perform(action, origin, screenArea);
      planned.actions.push(action);
      plan.push(planned);
      continue;
    }
    // Off the last control, so no hover or tooltip changes what the fields show.
    xdotool('mousemove', origin.x + viewport.width - 4, origin.y + viewport.height - 4);
    stillScreen(screenArea, 300);
    shot(engine.name, view.name);
    const fields = (await engine.run(pageFields)).filter(
      (field) => field.usable && !(view.onlyNew === true && engine.reached.has(field.selector)),
    );
    // The fields on screen as the view opens come first, before any scrolling.
    const topFirst = [...fields].sort(
      (a, b) => Number(b.inView && !b.scrolled) - Number(a.inView && !a.scrolled),
    );
    for (const field of topFirst) {
      if (seenSelectors.has(`${view.name} ${field.selector}`)) continue;
      seenSelectors.add(`${view.name} ${field.selector}`);
      const rowName = `${view.name}: ${field.name}`;
      engine.reached.add(field.selector);
      if (fieldFilter !== null && !fieldFilter.test(rowName)) continue;
      const before = [];
      const state = await scrolledTo(engine, field.selector, before, screenArea);
      planned.actions.push(...before);
      if (state === null) {
        engine.problems.push(`${rowName}: no wheel turn brought it into view`);
        continue;
      }
      stillScreen(screenArea, 200);
      const area = watched(state.rect, origin);
      const click = {
        x: Math.round(area.x - origin.x + Math.min(20, area.width / 2)),
        y: Math.round(area.y - origin.y + area.height / 2),
      };
      perform(click, origin, screenArea);
      const look = pixelsAt(area);
      xdotool('mousemove', origin.x + viewport.width - 4, origin.y + viewport.height - 4);
      const chunks = keysFor(field, keysPerField);
      const result = typeChunks(area, chunks);
      rows.push({ name: rowName, engine: engine.name, ...result });
      planned.actions.push({ field: { rowName, rect: state.rect, click, chunks, look } });
    }
    plan.push(planned);
    if (view.leave === true) {
      // Escape leaves a renaming before its dialog, and a dialog opened from another one first.
      for (let tries = 0; tries < 4 && (await engine.run(anyDialogOpen)); tries += 1) {
        // A dialog that asks before it lets typed work go is answered: go without saving.
        const discard = await engine.run(viewState, '#settingsDiscardBtn');
        const action = discard.shown === true ? discard.spot : { key: 'Escape' };
        perform(action, origin, screenArea);
        planned.actions.push(action);
      }
    }
  }
  const all = await engine.run(pageFields);
  const unreached = all.filter((field) => !engine.reached.has(field.selector));
  engine.unreached = unreached
    .filter((field) => field.forPeople)
    .map((field) => `${field.name}${field.hiddenIn === null ? '' : ` (inside ${field.hiddenIn})`}`);
  engine.notForPeople = unreached.filter((field) => !field.forPeople).map((field) => field.name);
  return { rows, plan, startLook: engine.startLook };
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
    // What the desktop window waits for before its first step.
    const screenArea = { ...engine.origin, ...viewport };
    stillScreen(screenArea, 300);
    engine.startLook = pixelsAt(screenArea);
    shot(engine.name, 'start');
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
async function desktopRows({ plan, startLook }) {
  const { home, env } = freshHome();
  // The program's own database, written first through the page server.
  const seeding = await startServe(home, env, join(home, 'data', 'verimora-pro'));
  await stopped(seeding.serve);
  const program = spawn(join(programs, 'verimora-pro'), [], { env, stdio: 'ignore' });
  const rows = [];
  const problems = [];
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
    const windowAt = {
      x: Number(/X=(\d+)/.exec(geometry)[1]),
      y: Number(/Y=(\d+)/.exec(geometry)[1]),
    };
    // The start-up scenes play before the page: wait for the page as MiniBrowser showed it. The
    // web view may sit a pixel or two inside the window's corner; where the picture matches is
    // where the page starts, and so where every click goes.
    const offsets = [-2, -1, 0, 1, 2].flatMap((dx) => [-2, -1, 0, 1, 2].map((dy) => ({ dx, dy })));
    const origin = await waitFor(
      'the desktop window to show the page as WebKit did at its start',
      async () => {
        let best = 1;
        for (const { dx, dy } of offsets) {
          const at = { x: windowAt.x + dx, y: windowAt.y + dy };
          const share = differingShare(pixelsAt({ ...at, ...viewport }), startLook);
          if (share <= 0.02) return { done: true, seen: at };
          best = Math.min(best, share);
        }
        return { done: false, seen: `${(best * 100).toFixed(1)}% of the pixels differ at best` };
      },
      90_000,
    ).catch((problem) => {
      shot('desktop', 'start (differs)');
      throw problem;
    });
    const screenArea = { ...origin, ...viewport };
    stillScreen(screenArea, 300);
    xdotool('windowfocus', '--sync', window);
    for (const view of plan) {
      let shown = false;
      for (const action of view.actions) {
        if (action.field === undefined) {
          perform(action, origin, screenArea);
          continue;
        }
        if (!shown) {
          shown = true;
          shot('desktop', view.name);
        }
        const { rowName, rect, click, chunks, look } = action.field;
        const area = watched(rect, origin);
        perform(click, origin, screenArea);
        // The field must look as it did in MiniBrowser before its first key: else this window
        // went elsewhere, and its keys would be timed in something else.
        let share = 1;
        const same = await waitFor(
          `the desktop window to show ${rowName} as WebKit did`,
          async () => {
            share = differingShare(pixelsAt(area), look);
            return { done: share <= 0.02, seen: share };
          },
          5000,
        ).then(
          () => true,
          () => false,
        );
        xdotool('mousemove', origin.x + viewport.width - 4, origin.y + viewport.height - 4);
        if (!same) {
          shot('desktop', `${rowName} (differs)`);
          problems.push(
            `desktop: ${rowName}: the window showed another picture there than WebKit (${(share * 100).toFixed(0)}% of its pixels differ)`,
          );
        }
        const typed = typeChunks(area, chunks);
        if (same) rows.push({ name: rowName, engine: 'desktop', ...typed });
      }
    }
  } finally {
    await stopped(program);
    rmSync(home, { recursive: true, force: true });
  }
  return { rows, problems };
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
  notForPeople: engine.notForPeople,
  problems: engine.problems.map((problem) => `${engine.name}: ${problem}`),
});
const none = { rows: [], plan: [], unreached: [], notForPeople: [], problems: [] };
const webKit =
  engines.includes('WebKit') || engines.includes('desktop') ? await withWebKit(walkEngine) : none;
// A desktop window that never matched the WebKit view costs its rows, not the other engines'.
const desktop = engines.includes('desktop')
  ? await desktopRows(webKit).catch((problem) => ({
      rows: [],
      problems: [`desktop: ${problem instanceof Error ? problem.message : String(problem)}`],
    }))
  : { rows: [], problems: [] };
const chromiumRun = engines.includes('Chromium') ? await withChromium(walkEngine) : none;

console.log(
  `Key press (XTEST) to the field's pixels changing on the X screen, ${keysPerField} keys per field`,
);
printTable([
  ...desktop.rows,
  ...(engines.includes('WebKit') ? webKit.rows : []),
  ...chromiumRun.rows,
]);
const unreached = [...new Set([...webKit.unreached, ...chromiumRun.unreached])];
// With only some views walked, the others' fields are unreached by choice.
if (unreached.length > 0 && viewFilter === null) {
  console.log(`fields no view reached: ${unreached.join(', ')}`);
}
const notForPeople = [...new Set([...webKit.notForPeople, ...chromiumRun.notForPeople])];
if (notForPeople.length > 0) {
  console.log(`left out, hidden from people (aria-hidden): ${notForPeople.join(', ')}`);
}
for (const problem of [...webKit.problems, ...desktop.problems, ...chromiumRun.problems])
  console.log(`not measured: ${problem}`);
