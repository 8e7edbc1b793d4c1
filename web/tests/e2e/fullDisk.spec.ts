// verimora-serve on a small file system that really fills up. The file system is a tmpfs in a user and
// mount namespace of the test's own, so no root is needed; the server runs inside that namespace and
// the browser reaches it as usual, since loopback networking is shared across mount namespaces.
import { spawn, type ChildProcess } from 'node:child_process';
import { once } from 'node:events';
import { closeSync, openSync, rmSync, writeSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import type { RunningServe } from '../serve';
import {
  expect,
  openApp,
  seedStore,
  stopServe,
  storedValue,
  storedWholePrice,
  test,
  typeInto,
  waitForStored,
} from './serve.fixture';

// Absolute: the server is started from inside another mount namespace, whose working folder differs.
const serveBinary = resolve(
  process.env.VERIMORA_SERVE ??
    join(resolve(import.meta.dirname, '../../..'), 'build/verimora-serve'),
);

const diskFullText =
  'Disk dolu: yer açılana kadar yaptığınız değişiklikler saklanamıyor. Veriler yerinde; ' +
  'yer açıldığında program kaydetmeyi kendisi yeniden dener.';

/** An 8 MiB tmpfs that lives as long as the process holding its mount namespace. */
interface SmallDisk {
  /** The namespace's first process; its /proc root shows the tmpfs to the test. */
  readonly holder: ChildProcess;
  /** Where the tmpfs is mounted inside the namespace. */
  readonly mountDir: string;
}

/** Mounts the tmpfs, or says why this machine cannot (no user namespaces, no mount rights). */
async function mountSmallDisk(): Promise<SmallDisk | string> {
  const mountDir = await mkdtemp(join(tmpdir(), 'verimora-full-disk-'));
  const holder = spawn(
    'unshare',
    [
      '--user',
      '--map-root-user',
      '--mount',
      'sh',
      '-c',
      // `cat` keeps the namespace until the test closes its input.
      'mount -t tmpfs -o size=8m tmpfs "$0" && echo mounted && exec cat',
      mountDir,
    ],
    { stdio: ['pipe', 'pipe', 'pipe'] },
  );
  let errors = '';
  holder.stderr.on('data', (chunk: Buffer) => {
    errors += chunk.toString();
  });
  const mounted = await new Promise<boolean>((resolveMounted) => {
    createInterface({ input: holder.stdout }).once('line', () => {
      resolveMounted(true);
    });
    holder.once('exit', () => {
      resolveMounted(false);
    });
    holder.once('error', (error) => {
      errors += error.message;
      resolveMounted(false);
    });
  });
  if (mounted) return { holder, mountDir };
  await rm(mountDir, { recursive: true, force: true });
  return errors.trim() || 'unshare ended without mounting';
}

async function unmountSmallDisk(disk: SmallDisk): Promise<void> {
  if (disk.holder.exitCode === null && disk.holder.signalCode === null) {
    const exited = once(disk.holder, 'exit');
    disk.holder.stdin?.end();
    await exited;
  }
  await rm(disk.mountDir, { recursive: true, force: true });
}

/** A path on the tmpfs as the test, outside the namespace, reaches it. */
function onDisk(disk: SmallDisk, name: string): string {
  return `/proc/${String(disk.holder.pid)}/root${disk.mountDir}/${name}`;
}

/** Takes every free block of the tmpfs with a file of zeros. */
function fillDisk(file: string): void {
  const fd = openSync(file, 'a');
  try {
    for (const size of [1 << 20, 4096, 1]) {
      const block = Buffer.alloc(size);
      try {
        for (;;) writeSync(fd, block);
      } catch (error) {
        if ((error as NodeJS.ErrnoException).code !== 'ENOSPC') throw error;
      }
    }
  } finally {
    closeSync(fd);
  }
}

/** verimora-serve inside the disk's namespace, keeping its data on the tmpfs. */
async function startServeOnDisk(disk: SmallDisk): Promise<RunningServe> {
  const child = spawn(
    'nsenter',
    [
      '--target',
      String(disk.holder.pid),
      '--user',
      '--mount',
      '--',
      serveBinary,
      '--port',
      '0',
      '--data-dir',
      `${disk.mountDir}/data`,
    ],
    { stdio: ['ignore', 'pipe', 'inherit'] },
  );
  const lines = createInterface({ input: child.stdout });
  const url = await new Promise<string>((resolveUrl, reject) => {
    lines.once('line', resolveUrl);
    child.once('error', (error) => {
      reject(new Error(`${serveBinary} could not start in the namespace: ${error.message}`));
    });
    child.once('exit', (code, signal) => {
      reject(
        new Error(`${serveBinary} ended before printing its address (${String(code ?? signal)})`),
      );
    });
  });
  expect(url, 'the address verimora-serve prints first').toMatch(
    /^http:\/\/127\.0\.0\.1:[1-9]\d*\/$/,
  );
  return { url, process: child };
}

test('after the disk filled, the page server starts, shows the data and keeps changes once there is room', async ({
  page,
}) => {
  // Three starts of the server and the page, on a machine that may be busy.
  test.setTimeout(120_000);
  const disk = await mountSmallDisk();
  if (typeof disk === 'string') {
    test.skip(true, `no small file system of the test's own can be made here: ${disk}`);
    return;
  }
  const price = '#partsBody tr[data-product="Kalçalı But"] input[data-field="price"]';
  const status = page.locator('#standardsStatus');
  const notice = page.locator('#storageNotice');
  const keptPrice = (key: string, expected: string) =>
    waitForStored(page, key, (value) => storedWholePrice(value, 'Kalçalı But') === expected);
  const servers: RunningServe[] = [];
  const start = async (): Promise<RunningServe> => {
    const server = await startServeOnDisk(disk);
    servers.push(server);
    return server;
  };
  try {
    let server = await start();
    await seedStore(server.url, 'preferences.onboardingHidden', true);
    await openApp(page, server.url);
    await typeInto(page, price, '155,50');
    await page.locator('#saveDefaultsBtn').click();
    await expect(status).toHaveText('Standartlar kayıtlı');
    await keptPrice('standards.saved', '155,50');
    await keptPrice('standards.working', '155,50');

    // The disk fills while the program runs: the change is refused, and retried.
    fillDisk(onDisk(disk, 'filler'));
    await typeInto(page, price, '170');
    await expect(status).toHaveText('Değerler saklanamadı');
    expect(storedWholePrice(await storedValue(page, 'standards.working'), 'Kalçalı But')).toBe(
      '155,50',
    );
    await stopServe(server);

    server = await start();
    await openApp(page, server.url);
    await expect(page.locator(price)).toHaveValue('155,50');
    await expect(status).toHaveText('Standartlar kayıtlı');
    await expect(notice).toBeVisible();
    await expect(page.locator('#storageNoticeText')).toHaveText(diskFullText);

    rmSync(onDisk(disk, 'filler'));
    await typeInto(page, price, '180');
    await keptPrice('standards.working', '180');
    await expect(notice, 'the notice goes once a change is kept again').toBeHidden({
      timeout: 15_000,
    });
    await stopServe(server);

    server = await start();
    await openApp(page, server.url);
    await expect(page.locator(price)).toHaveValue('180');
    await expect(status).toHaveText('Kaydedilmemiş değişiklik var');
    await expect(notice).toBeHidden();
    expect(storedWholePrice(await storedValue(page, 'standards.saved'), 'Kalçalı But')).toBe(
      '155,50',
    );
    expect(await storedValue(page, 'preferences.onboardingHidden')).toBe(true);
  } finally {
    for (const server of servers) await stopServe(server);
    await unmountSmallDisk(disk);
  }
});
