// Memory of the desktop program beside the engine's floor and a Chromium app window, under Xvfb.
//
//   xvfb-run -a -s '-screen 0 1920x1080x24' node bench/memory.mjs [SETTLE_SECONDS]
//
// PSS (proportional set size, /proc/PID/smaps_rollup) summed over each program's process tree,
// SETTLE_SECONDS (default 10) after exec, then again after every page has been shown once:
// - build/verimora-pro (main, network and web process);
// - WebKitGTK's MiniBrowser on a blank page: what the engine costs before any page;
// - Chromium's --app window on the same page served by build/verimora-serve.
// With VERIMORA_MEMORY_SHOTS=DIR it keeps a screenshot of every visited page there.
// Each row shows MiB per process kind, the total, and the ratio to the floor; the last lines give
// the program's cost over the floor. It asserts nothing.

import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { setTimeout as sleep } from 'node:timers/promises';

const settleSeconds = Number(process.argv[2] ?? 10);
const minibrowser = join(
  execFileSync('pkg-config', ['--variable=libdir', 'webkit2gtk-4.1'], { encoding: 'utf8' }).trim(),
  'webkit2gtk-4.1',
  'MiniBrowser',
);
const chromiumPath = process.env.VERIMORA_CHROMIUM ?? '/usr/bin/chromium';

// The menu entries in the window's own coordinates at its default 1440 × 900; the reports tab
// opens the monthly report, its second sub-tab the yearly one.
const pageClicks = [
  ['Sırtsız Göğüs', 100, 204],
  ['Aylık Operasyon', 100, 253],
  ['Günlük Veri Girişi', 100, 346],
  ['Kayıtlar', 100, 396],
  ['Raporlar', 100, 445],
  ['Yıllık Rapor', 100, 524],
  ['Bütün Piliç', 100, 155],
];

function childrenOf(pid) {
  const found = [];
  let tasks;
  try {
    tasks = readdirSync(`/proc/${pid}/task`);
  } catch {
    return found;
  }
  for (const task of tasks) {
    try {
      const text = readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').trim();
      if (text !== '') found.push(...text.split(/\s+/).map(Number));
    } catch {
      // A thread that ended while it was read.
    }
  }
  return found;
}

function processTree(pid) {
  const all = [pid];
  // The iteration reaches the children appended while it runs.
  for (const member of all) all.push(...childrenOf(member));
  return all;
}

function pssKiB(pid) {
  try {
    const match = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
    return match === null ? 0 : Number(match[1]);
  } catch {
    return 0;
  }
}

function commOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '?';
  }
}

/** PSS in MiB by process name, and the total. */
function treeMemory(pid) {
  const byName = new Map();
  let total = 0;
  for (const member of processTree(pid)) {
    const kib = pssKiB(member);
    total += kib;
    const name = commOf(member);
    byName.set(name, (byName.get(name) ?? 0) + kib);
  }
  return { total: total / 1024, byName };
}

function windowOf(pid, timeoutSeconds = 60) {
  const output = execFileSync(
    'timeout',
    [String(timeoutSeconds), 'xdotool', 'search', '--sync', '--onlyvisible', '--pid', String(pid)],
    { encoding: 'utf8' },
  );
  return output.trim().split('\n').at(-1);
}

function xdotool(...args) {
  execFileSync('xdotool', args.map(String));
}

// With VERIMORA_MEMORY_SHOTS=DIR, the screen after each page is kept there to check the visits.
const shotsDir = process.env.VERIMORA_MEMORY_SHOTS;

async function visitPages(window, prefix) {
  for (const [page, x, y] of pageClicks) {
    xdotool('mousemove', '--window', window, x, y, 'click', '1');
    // Each page gets the time to draw and settle before the next one is asked for.
    await sleep(1500);
    if (shotsDir !== undefined) {
      execFileSync('import', ['-window', 'root', join(shotsDir, `${prefix} ${page}.png`)]);
    }
  }
  await sleep(settleSeconds * 1000);
}

function freshHome() {
  const home = mkdtempSync(join(tmpdir(), 'verimora-memory-'));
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

async function stopped(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  const result = await Promise.race([exited.then(() => true), sleep(10_000).then(() => false)]);
  if (!result) child.kill('SIGKILL');
}

function describe(label, memory, floor) {
  const parts = [...memory.byName.entries()]
    .sort((a, b) => b[1] - a[1])
    .map(([name, kib]) => `${name} ${(kib / 1024).toFixed(0)}`)
    .join(' + ');
  const ratio = floor === undefined ? '' : ` (× ${(memory.total / floor).toFixed(2)} of the floor)`;
  console.log(`${label.padEnd(34)} ${memory.total.toFixed(0).padStart(4)} MiB${ratio}  [${parts}]`);
}

async function measureFloor() {
  const { home, env } = freshHome();
  const child = spawn(minibrowser, ['about:blank'], { env, stdio: 'ignore' });
  try {
    windowOf(child.pid);
    await sleep(settleSeconds * 1000);
    return treeMemory(child.pid);
  } finally {
    await stopped(child);
    rmSync(home, { recursive: true, force: true });
  }
}

/** Memory once the window has settled, then after every page has been shown. */
async function startedAndVisited(child, label) {
  const window = windowOf(child.pid);
  await sleep(settleSeconds * 1000);
  const started = treeMemory(child.pid);
  // The start-up guide of a first start closes with Escape.
  xdotool('windowfocus', '--sync', window);
  xdotool('key', 'Escape');
  await visitPages(window, label);
  return { started, visited: treeMemory(child.pid) };
}

async function measureProgram() {
  const { home, env } = freshHome();
  const child = spawn('build/verimora-pro', [], { env, stdio: 'ignore' });
  try {
    return await startedAndVisited(child, 'verimora-pro');
  } finally {
    await stopped(child);
    rmSync(home, { recursive: true, force: true });
  }
}

async function measureChromium() {
  const { home, env } = freshHome();
  const serve = spawn('build/verimora-serve', ['--port', '0', '--data-dir', join(home, 'data')], {
    env,
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  let child = null;
  try {
    const url = await new Promise((resolve) =>
      createInterface({ input: serve.stdout }).once('line', resolve),
    );
    child = spawn(
      chromiumPath,
      [
        `--app=${url}`,
        `--user-data-dir=${join(home, 'chromium')}`,
        '--window-size=1440,900',
        '--window-position=240,90',
        '--no-sandbox',
        // Without it an info bar about --no-sandbox pushes the page down under the clicks.
        '--test-type',
        '--no-first-run',
        '--disable-gpu',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
      { env, stdio: 'ignore' },
    );
    return await startedAndVisited(child, 'chromium');
  } finally {
    if (child !== null) await stopped(child);
    await stopped(serve);
    rmSync(home, { recursive: true, force: true });
  }
}

const floor = await measureFloor();
const program = await measureProgram();
const chromium = await measureChromium();

console.log(`PSS ${settleSeconds} s after start, then after showing every page once (MiB)`);
describe('MiniBrowser, blank page (floor)', floor);
describe('verimora-pro after start-up', program.started, floor.total);
describe('verimora-pro after every page', program.visited, floor.total);
describe('Chromium --app after start-up', chromium.started, floor.total);
describe('Chromium --app after every page', chromium.visited, floor.total);
console.log(
  `verimora-pro over the floor: ${(program.started.total - floor.total).toFixed(0)} MiB after start-up, ${(program.visited.total - floor.total).toFixed(0)} MiB after every page`,
);
