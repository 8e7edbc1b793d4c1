// "Verimora PRO.exe", the program a Windows user starts, under Wine: the page on a free loopback port
// with a token for this run, shown in an Edge app window (a stand-in registered as msedge.exe that
// records how it was started; the test's Chromium opens the address it was given), a second start
// that brings that window forward, the end of the program with the window, the default browser
// when there is no Edge, and the installer's silent install and uninstall.
import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { once } from 'node:events';
import { access, chmod, mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { expect, test } from '@playwright/test';
import { dataRoot, profile, windowsPath } from './winePaths';

test.describe.configure({ mode: 'serial' });

const root = resolve(import.meta.dirname, '../../..');
const wine = '/usr/lib/wine/wine64';
const program = join(root, 'build-windows/Verimora PRO.exe');
const standIn = join(root, 'build-windows/tests/stand_in_browser.exe');
const appPath = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe';
const wineBrowser = 'HKCU\\Software\\Wine\\WineBrowser';
const wineEnv = { ...process.env, WINEDEBUG: '-all' };

function reg(...args: string[]): Promise<unknown> {
  return promisify(execFile)(wine, ['reg', ...args], { env: wineEnv });
}

function startProgram(dataDir: string | null, log: string, exe = program): ChildProcess {
  return spawn(wine, dataDir === null ? [exe] : [exe, '--data-dir', windowsPath(dataDir)], {
    stdio: ['ignore', 'ignore', 'inherit'],
    env: { ...wineEnv, VERIMORA_STAND_IN_LOG: windowsPath(log) },
  });
}

async function logLines(log: string): Promise<string[]> {
  const text = await readFile(log, 'utf8').catch(() => '');
  return text.split('\n').filter((line) => line !== '');
}

async function waitForLine(log: string, wanted: RegExp, message: string): Promise<string> {
  let found = '';
  await expect
    .poll(
      async () => {
        found = (await logLines(log)).find((line) => wanted.test(line)) ?? '';
        return found;
      },
      { message, timeout: 60_000 },
    )
    .not.toBe('');
  return found;
}

async function exitOf(child: ChildProcess): Promise<number | null> {
  if (child.exitCode !== null) return child.exitCode;
  const [code] = (await once(child, 'exit')) as [number | null];
  return code;
}

test('the page opens in an Edge app window with a token of its own, and a second start brings it forward', async ({
  page,
}) => {
  test.slow();
  const dataDir = await mkdtemp(join(dataRoot, 'verimora-pro-'));
  const work = await mkdtemp(join(tmpdir(), 'verimora-stand-in-'));
  const log = join(work, 'browser.log');
  await reg('add', appPath, '/ve', '/t', 'REG_SZ', '/d', windowsPath(standIn), '/f');
  const first = startProgram(dataDir, log);
  try {
    const started = await waitForLine(log, /^started /, 'the program never started its browser');
    const address = /--app=(\S+)/.exec(started)?.[1] ?? '';
    expect(address).toMatch(/^http:\/\/127\.0\.0\.1:[1-9]\d*\/\?token=[0-9a-f]{48}$/);
    expect(started).toContain(`"--user-data-dir=${windowsPath(dataDir)}\\Edge"`);
    expect(started).toContain('--no-first-run');
    expect(started).toContain('--disable-background-mode');
    const origin = new URL(address).origin;

    await page.goto(address);
    await expect(page.locator('html')).toHaveAttribute('data-startup-done', 'true');
    const info = await page.evaluate(() =>
      (
        window as { verimoraHost?: { invoke: (n: string) => Promise<unknown> } }
      ).verimoraHost?.invoke('app_info'),
    );
    expect(info).toMatchObject({ fileDialogs: false });

    // Without the token neither the start page nor a command answers, even from the page's origin.
    const bare = await fetch(`${origin}/`);
    expect(bare.status).toBe(403);
    expect(await bare.text()).toContain('Verimora PRO oturumuna ait değil');
    const command = await fetch(`${origin}/__host/invoke`, {
      method: 'POST',
      headers: { Origin: origin, 'Content-Type': 'application/json' },
      body: JSON.stringify({ name: 'app_info', args: {} }),
    });
    expect(command.status).toBe(403);

    // A second start on the same data brings the minimised window back and ends; no second browser.
    await writeFile(`${log}.minimise`, '');
    await waitForLine(log, /^minimised$/, 'the stand-in never minimised its window');
    const second = startProgram(dataDir, log);
    expect(await exitOf(second)).toBe(0);
    await waitForLine(log, /^restored$/, 'the second start did not bring the window forward');
    expect((await logLines(log)).filter((line) => line.startsWith('started '))).toHaveLength(1);

    // A browser that lives on without its window, past its start, is asked for a new window. A
    // start within its first seconds only looks for the window, so the test starts again until then.
    await writeFile(`${log}.hide`, '');
    await waitForLine(log, /^hidden$/, 'the stand-in never hid its window');
    const startedLines = async () =>
      (await logLines(log)).filter((line) => line.startsWith('started ')).length;
    await expect
      .poll(
        async () => {
          expect(await exitOf(startProgram(dataDir, log))).toBe(0);
          return startedLines();
        },
        { message: 'a start never asked the windowless browser for a window', timeout: 60_000 },
      )
      .toBe(2);
    expect((await logLines(log)).filter((line) => line.startsWith('started ')).at(-1)).toContain(
      `--app=${address}`,
    );

    // Closing the window ends the program, and its server with it; the second browser closes too.
    await writeFile(`${log}.close`, '');
    expect(await exitOf(first)).toBe(0);
    await expect
      .poll(async () => (await logLines(log)).filter((line) => line === 'closing').length, {
        message: 'a stand-in browser stayed open',
        timeout: 60_000,
      })
      .toBe(2);
    await expect(fetch(`${origin}/`)).rejects.toThrow();
    expect(await readdir(dataDir)).toContain('verimora.db');
  } finally {
    first.kill('SIGKILL');
    await reg('delete', appPath, '/f').catch(() => undefined);
    await rm(work, { recursive: true, force: true });
    await rm(dataDir, { recursive: true, force: true });
  }
});

test('without Edge the page opens in the default browser', async ({ page }) => {
  test.slow();
  const dataDir = await mkdtemp(join(dataRoot, 'verimora-pro-'));
  const work = await mkdtemp(join(tmpdir(), 'verimora-default-browser-'));
  // Wine hands an address the system opens to the first of these Linux programs it finds.
  const opener = join(work, 'record-address');
  const opened = join(work, 'opened.txt');
  await writeFile(opener, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  await chmod(opener, 0o755);
  await reg('delete', appPath, '/f').catch(() => undefined);
  await reg('add', wineBrowser, '/v', 'Browsers', '/t', 'REG_SZ', '/d', opener, '/f');
  const running = startProgram(dataDir, join(work, 'unused.log'));
  try {
    let address = '';
    await expect
      .poll(
        async () => {
          address = (await readFile(opened, 'utf8').catch(() => '')).trim();
          return address;
        },
        { message: 'the program never opened its address in the default browser', timeout: 60_000 },
      )
      .toMatch(/^http:\/\/127\.0\.0\.1:[1-9]\d*\/\?token=[0-9a-f]{48}$/);
    await page.goto(address);
    await expect(page.locator('html')).toHaveAttribute('data-startup-done', 'true');
    expect(running.exitCode).toBeNull();
  } finally {
    running.kill('SIGTERM');
    await exitOf(running);
    await reg('delete', wineBrowser, '/v', 'Browsers', '/f').catch(() => undefined);
    await rm(work, { recursive: true, force: true });
    await rm(dataDir, { recursive: true, force: true });
  }
});

test('the installer puts the program and its shortcuts in place for this user, and its uninstaller keeps the data', async ({
  page,
}) => {
  test.slow();
  const version = /project\(verimora_pro VERSION (\d+\.\d+\.\d+)/.exec(
    await readFile(join(root, 'CMakeLists.txt'), 'utf8'),
  )?.[1];
  const installer = join(root, `build-windows/Verimora-PRO-${version ?? ''}-kurulum.exe`);
  const installed = join(profile, 'AppData/Local/Programs/Verimora PRO');
  const installedProgram = join(installed, 'Verimora PRO.exe');
  const shortcuts = [
    join(profile, 'Masaüstü/Verimora PRO.lnk'),
    join(profile, 'AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Verimora PRO.lnk'),
  ];
  const dataFolder = join(profile, 'AppData/Local/verimora-pro');
  const uninstallKey = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VerimoraPRO';
  const work = await mkdtemp(join(tmpdir(), 'verimora-installed-'));
  const log = join(work, 'browser.log');
  const exists = (path: string) =>
    access(path).then(
      () => true,
      () => false,
    );
  await rm(dataFolder, { recursive: true, force: true });
  await reg('add', appPath, '/ve', '/t', 'REG_SZ', '/d', windowsPath(standIn), '/f');
  try {
    await promisify(execFile)(wine, [installer, '/S'], { env: wineEnv });
    expect(await exists(installedProgram)).toBe(true);
    expect(await exists(join(installed, 'Kaldır.exe'))).toBe(true);
    // Each shortcut names the installed program, which is there.
    const target = Buffer.from(windowsPath(installedProgram), 'utf16le');
    for (const shortcut of shortcuts) {
      expect((await readFile(shortcut)).includes(target), shortcut).toBe(true);
    }
    const listed = (
      await promisify(execFile)(wine, ['reg', 'query', uninstallKey], { env: wineEnv })
    ).stdout;
    expect(listed).toMatch(new RegExp(`DisplayVersion\\s+REG_SZ\\s+${version ?? 'x'}`));

    // The installed program starts on the user's own data folder and serves the page.
    const running = startProgram(null, log, installedProgram);
    const started = await waitForLine(
      log,
      /^started /,
      'the installed program never started its browser',
    );
    expect(started).toContain(`"--user-data-dir=${windowsPath(dataFolder)}\\Edge"`);
    await page.goto(/--app=(\S+)/.exec(started)?.[1] ?? '');
    await expect(page.locator('html')).toHaveAttribute('data-startup-done', 'true');
    await writeFile(`${log}.close`, '');
    expect(await exitOf(running)).toBe(0);
    expect(await readdir(dataFolder)).toContain('verimora.db');

    // The uninstaller runs from a copy of itself, so its end is the program's files going.
    await promisify(execFile)(wine, [join(installed, 'Kaldır.exe'), '/S'], { env: wineEnv });
    await expect
      .poll(() => exists(installedProgram), {
        message: 'the uninstaller left the program',
        timeout: 60_000,
      })
      .toBe(false);
    await expect.poll(() => exists(shortcuts[0] ?? ''), { timeout: 60_000 }).toBe(false);
    expect(await exists(shortcuts[1] ?? '')).toBe(false);
    await expect(
      promisify(execFile)(wine, ['reg', 'query', uninstallKey], { env: wineEnv }),
    ).rejects.toThrow();
    expect(await readdir(dataFolder)).toContain('verimora.db');
  } finally {
    await reg('delete', appPath, '/f').catch(() => undefined);
    await rm(work, { recursive: true, force: true });
    await rm(dataFolder, { recursive: true, force: true });
  }
});
