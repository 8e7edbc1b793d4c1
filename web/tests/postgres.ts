// A real PostgreSQL server for the browser tests: the same start script ctest uses, its cluster
// of its own in a temporary folder, stopped and removed at the end.
import { execFile } from 'node:child_process';
import { mkdtemp, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);
const script = resolve(import.meta.dirname, '../../host/tests/postgres_server.sh');

export interface TestServer {
  readonly host: string;
  readonly port: number;
  readonly database: string;
  readonly user: string;
  readonly password: string;
  readonly caFile: string;
  /** The role that signs in with a client certificate only, and its certificate and key files. */
  readonly certUser: string;
  readonly clientCert: string;
  readonly clientKey: string;
  readonly folder: string;
  /** The address verimora-serve takes with --database. */
  readonly address: string;
}

export async function startPostgres(): Promise<TestServer> {
  const folder = await mkdtemp(join(tmpdir(), 'verimora-pg-e2e-'));
  await run(script, ['start', folder]);
  const described = JSON.parse(await readFile(join(folder, 'connection.json'), 'utf8')) as Omit<
    TestServer,
    'folder' | 'address'
  >;
  const address =
    `postgresql://${described.user}@${described.host}:${described.port}/${described.database}` +
    `?sslmode=verify-full&sslrootcert=${encodeURIComponent(described.caFile)}`;
  return { ...described, folder, address };
}

export async function stopPostgres(server: TestServer): Promise<void> {
  await run(script, ['stop', server.folder]);
}

/** Stops the server's process and starts it again on the same port and data, as an outage would. */
export async function pausePostgres(server: TestServer): Promise<() => Promise<void>> {
  const cluster = (await readFile(join(server.folder, 'server-folder'), 'utf8')).trim();
  const bin = (
    await run('bash', ['-c', 'ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1'])
  ).stdout.trim();
  const asOwner = (args: string[]) =>
    process.getuid?.() === 0
      ? run('runuser', ['-u', 'nobody', '--', ...args])
      : run(args[0] ?? '', args.slice(1));
  await asOwner([`${bin}/pg_ctl`, '-D', `${cluster}/cluster`, '-m', 'fast', '-w', 'stop']);
  return async () => {
    await asOwner([
      `${bin}/pg_ctl`,
      '-D',
      `${cluster}/cluster`,
      '-o',
      `-p ${server.port}`,
      '-l',
      `${cluster}/server.log`,
      '-w',
      'start',
    ]);
  };
}
