import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { seedStore, startServe, stopServe, test } from './serve.fixture';
import { startPostgres, stopPostgres, type TestServer } from '../postgres';
import type { RunningServe } from '../serve';

/**
 * A real PostgreSQL server for a file's tests and the computers on it, each a verimora-serve with a
 * data folder of its own and its plant: started before the file's first test, stopped after its last.
 */
export function onSharedServer(): {
  readonly server: () => TestServer;
  /** A computer of `plant`; with `folder`, one that has kept its data there before. */
  readonly computer: (plant?: string, folder?: string) => Promise<RunningServe>;
} {
  let postgres: TestServer | null = null;
  const computers: { serve: RunningServe; folder: string }[] = [];
  const server = (): TestServer => {
    if (postgres === null) throw new Error('the shared server starts before the file’s first test');
    return postgres;
  };
  test.beforeAll(async () => {
    postgres = await startPostgres();
  });
  test.afterAll(async () => {
    for (const { serve, folder } of computers) {
      await stopServe(serve);
      await rm(folder, { recursive: true, force: true });
    }
    if (postgres !== null) await stopPostgres(postgres);
  });
  return {
    server,
    async computer(plant = 'Merkez Tesis', kept?: string) {
      const folder = kept ?? (await mkdtemp(join(tmpdir(), 'verimora-shared-')));
      const serve = await startServe(folder, {
        args: ['--database', server().address, '--plant', plant],
        env: { PGPASSWORD: server().password },
      });
      computers.push({ serve, folder });
      await seedStore(serve.url, 'preferences.onboardingHidden', true);
      return serve;
    },
  };
}
