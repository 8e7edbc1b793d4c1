// The Windows page server on a shared PostgreSQL server beside a Linux one, as plants run them: TLS
// with the server's certificate checked against a CA file in a folder with Turkish letters, a shift
// saved on Windows read on Linux, and a change made on Linux heard on Windows as it happens.
import { copyFile, mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startPostgres, stopPostgres, type TestServer } from '../postgres';
import { linuxServeBinary, seedStore, startServe, stopServe, type RunningServe } from '../serve';
import { expect, invoke, openApp, test } from '../e2e/serve.fixture';
import { publishedDay, saveShift } from '../e2e/shifts';
import { dataRoot, profile, windowsPath } from './winePaths';

const certificates = join(profile, 'Belgeler', 'Verimora PRO Sertifikaları');

let postgres: TestServer | null = null;
const running: { serve: RunningServe; folder: string }[] = [];

test.beforeAll(async () => {
  postgres = await startPostgres();
  await mkdir(certificates, { recursive: true });
  await copyFile(postgres.caFile, join(certificates, 'kök sertifika.crt'));
});

test.afterAll(async () => {
  for (const { serve, folder } of running) {
    await stopServe(serve);
    await rm(folder, { recursive: true, force: true });
  }
  if (postgres !== null) await stopPostgres(postgres);
  await rm(certificates, { recursive: true, force: true });
});

async function computer(windows: boolean): Promise<RunningServe> {
  const server = postgres;
  if (server === null) throw new Error('the shared server starts before the first test');
  const folder = await mkdtemp(join(windows ? dataRoot : tmpdir(), 'verimora-shared-'));
  const ca = windows ? windowsPath(join(certificates, 'kök sertifika.crt')) : server.caFile;
  const address =
    `postgresql://${server.user}@${server.host}:${server.port}/${server.database}` +
    `?sslmode=verify-full&sslrootcert=${encodeURIComponent(ca)}`;
  const serve = await startServe(folder, {
    args: ['--database', address, '--plant', 'Merkez Tesis'],
    env: { PGPASSWORD: server.password },
    ...(windows ? {} : { binary: linuxServeBinary }),
  });
  running.push({ serve, folder });
  await seedStore(serve.url, 'preferences.onboardingHidden', true);
  return serve;
}

test('a shift saved on Windows is read on Linux, and a Linux save is heard on Windows', async ({
  page,
  browser,
}) => {
  test.slow();
  const windows = await computer(true);
  const linux = await computer(false);
  await openApp(page, windows.url);
  const status = (await invoke(page, 'storage_changes')) as { shared: boolean; online: boolean };
  expect(status).toMatchObject({ shared: true, online: true });
  await saveShift(page, publishedDay('11.11.2026', 'Gündüz'));

  const other = await browser.newPage();
  await openApp(other, linux.url);
  const listed = (await invoke(other, 'records_list', {
    from: '2026-11-01',
    to: '2026-11-30',
  })) as { date: string; shift: string; plant: string }[];
  expect(listed).toEqual([
    expect.objectContaining({ date: '2026-11-11', shift: 'Gündüz', plant: 'Merkez Tesis' }),
  ]);

  // The Windows server's listening connection hears the Linux save without being asked to read.
  const before = ((await invoke(page, 'storage_changes')) as { changes: number }).changes;
  await saveShift(other, publishedDay('12.11.2026', 'Gece'));
  await expect
    .poll(async () => ((await invoke(page, 'storage_changes')) as { changes: number }).changes, {
      message: 'the Windows server never heard the change made on Linux',
      timeout: 30_000,
    })
    .toBeGreaterThan(before);
  const seen = (await invoke(page, 'records_list', {
    from: '2026-11-01',
    to: '2026-11-30',
  })) as { date: string }[];
  expect(seen.map((shift) => shift.date)).toEqual(['2026-11-11', '2026-11-12']);
  await other.close();
});
