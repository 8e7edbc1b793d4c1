import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, test } from 'vitest';
import { startPostgres, stopPostgres, type TestServer } from '../postgres';
import { servedHost, startServe, stopServe, type RunningServe } from '../serve';
import { useAppWindow, waitFor } from './webkitApp';

// The shared server in WebKitGTK: "Bağlantıyı Sına" against a real PostgreSQL server, and a shift
// another computer saves showing in the open monthly report without a reload.

let postgres: TestServer;
let floor: RunningServe;
let floorFolder: string;

const app = useAppWindow(() => ({
  args: ['--database', postgres.address, '--plant', 'Merkez Tesis'],
  env: { PGPASSWORD: postgres.password },
}));

beforeAll(async () => {
  postgres = await startPostgres();
  floorFolder = await mkdtemp(join(tmpdir(), 'verimora-webkit-floor-'));
  floor = await startServe(floorFolder, {
    args: ['--database', postgres.address, '--plant', 'Merkez Tesis'],
    env: { PGPASSWORD: postgres.password },
  });
});

afterAll(async () => {
  await stopServe(floor);
  await rm(floorFolder, { recursive: true, force: true });
  await stopPostgres(postgres);
});

async function saveOnTheFloor(id: string, date: string): Promise<void> {
  const file = resolve(import.meta.dirname, '../../../host/tests/data/saved_shift.json');
  const { record } = JSON.parse(await readFile(file, 'utf8')) as {
    record: { summary: object; payload: object };
  };
  await servedHost(floor.url).invoke('records_save', {
    id,
    date,
    shift: 'Gündüz',
    summary: record.summary,
    payload: record.payload,
  });
}

describe('the shared server in WebKitGTK', () => {
  test('the connection test answers, and the floor’s new shift shows in the open month', async () => {
    await saveOnTheFloor('b1c2d3e4-f5a6-4b7c-8d9e-0f1a2b3c4d5e', '2026-11-02');
    await app().open();

    await app().click('#headerSettingsBtn');
    await app().click('#dataLocationShared');
    await app().typeInto('#dataLocationHost', postgres.host);
    await app().typeInto('#dataLocationPort', String(postgres.port));
    await app().typeInto('#dataLocationDatabase', postgres.database);
    await app().typeInto('#dataLocationUser', postgres.user);
    await app().typeInto('#dataLocationPassword', postgres.password);
    await app().typeInto('#dataLocationPlant', 'Merkez Tesis');
    await app().click('#dataLocationTestBtn');
    await waitFor('the connection test to answer', async () => {
      const seen = await app().evaluate(
        () => document.querySelector('#dataLocationStatus')?.textContent ?? '',
      );
      return {
        done: /^Bağlantı kuruldu: PostgreSQL \d+\.\d+, gidiş-dönüş \d+,\d ms\.$/.test(seen),
        seen,
      };
    });
    await app().press('\uE00C');

    await app().click('#trackingMonthlyTab');
    await app().expectText('#monthlyResultTitle', 'Kasım 2026');
    await saveOnTheFloor('c2d3e4f5-a6b7-4c8d-9e0f-1a2b3c4d5e6f', '2026-11-03');
    await waitFor('the floor’s shift in the open month', async () => {
      const rows = await app().evaluate(
        () => document.querySelectorAll('#monthlyResultsBody tr').length,
      );
      return { done: rows === 2, seen: rows };
    });
  });
});
