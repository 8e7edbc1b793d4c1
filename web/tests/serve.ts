// verimora-serve for the browser lanes: each test gets its own server and data folder.
import { spawn, type ChildProcess } from 'node:child_process';
import { once } from 'node:events';
import { request } from 'node:http';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';

const repoRoot = resolve(import.meta.dirname, '../..');
/** The Linux page server, whatever VERIMORA_SERVE names. */
export const linuxServeBinary = join(repoRoot, 'build/verimora-serve');
const serveBinary = process.env.VERIMORA_SERVE ?? linuxServeBinary;

export interface RunningServe {
  readonly url: string;
  readonly process: ChildProcess;
}

/** Starts verimora-serve on a free port and resolves with the address it prints first. */
export async function startServe(
  dataDir: string,
  extra: {
    args?: readonly string[];
    env?: Readonly<Record<string, string>>;
    /** Another server program than VERIMORA_SERVE names, e.g. the Linux one beside a Windows one. */
    binary?: string;
  } = {},
): Promise<RunningServe> {
  const binary = extra.binary ?? serveBinary;
  const child = spawn(binary, ['--port', '0', '--data-dir', dataDir, ...(extra.args ?? [])], {
    stdio: ['ignore', 'pipe', 'inherit'],
    env: { ...process.env, ...extra.env },
  });
  // Keeps reading after the first line so a chatty server never blocks on a full pipe.
  const lines = createInterface({ input: child.stdout });
  const url = await new Promise<string>((resolveUrl, reject) => {
    lines.once('line', resolveUrl);
    child.once('error', (error) => {
      reject(new Error(`${binary} could not start (build it first): ${error.message}`));
    });
    child.once('exit', (code, signal) => {
      reject(new Error(`${binary} ended before printing its address (${code ?? signal})`));
    });
  });
  if (!/^http:\/\/127\.0\.0\.1:[1-9]\d*\/$/.test(url)) {
    child.kill('SIGTERM');
    throw new Error(`verimora-serve printed "${url}" instead of http://127.0.0.1:PORT/`);
  }
  return { url, process: child };
}

export async function stopServe(server: RunningServe): Promise<void> {
  const child = server.process;
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = once(child, 'exit');
  child.kill('SIGTERM');
  await exited;
}

/** Keeps a value in the server's store before any page opens, as the page itself would. */
export async function seedStore(serveUrl: string, key: string, value: unknown): Promise<void> {
  const response = await fetch(new URL('/__host/invoke', serveUrl), {
    method: 'POST',
    headers: { Origin: new URL(serveUrl).origin, 'Content-Type': 'application/json' },
    body: JSON.stringify({ name: 'store_put', args: { key, value } }),
  });
  if (!response.ok) throw new Error(`store_put ${key} answered ${response.status}`);
}

export interface FreshServe {
  readonly url: string;
  /** Stops the server and removes its data folder. */
  close(): Promise<void>;
}

/**
 * verimora-serve on a new, empty data folder. Unless `firstStart` is set, the start-up
 * guide counts as already dismissed, so it does not cover the page.
 */
export async function startFreshServe(options: {
  firstStart: boolean;
  extra?: Parameters<typeof startServe>[1];
}): Promise<FreshServe> {
  // The Windows lane keeps data folders in its Wine profile, under a path with Turkish letters.
  const dataDir = await mkdtemp(join(process.env.VERIMORA_DATA_ROOT ?? tmpdir(), 'verimora-e2e-'));
  const removeData = () => rm(dataDir, { recursive: true, force: true });
  const server = await startServe(dataDir, options.extra).catch(async (error: unknown) => {
    await removeData();
    throw error;
  });
  const close = async () => {
    try {
      await stopServe(server);
    } finally {
      await removeData();
    }
  };
  try {
    if (!options.firstStart) await seedStore(server.url, 'preferences.onboardingHidden', true);
  } catch (error) {
    await close();
    throw error;
  }
  return { url: server.url, close };
}

/**
 * The host of a running verimora-serve as the page's bridge gives it, for tests that run the
 * page's modules in Node against the real host. `calls` names each command in the order sent.
 * Each call has its own connection, so stopping the server never waits on an idle one.
 */
export function servedHost(serveUrl: string): {
  invoke: (name: string, args?: object) => Promise<unknown>;
  calls: string[];
} {
  const calls: string[] = [];
  const address = new URL('/__host/invoke', serveUrl);
  const invoke = (name: string, args: object = {}): Promise<unknown> => {
    calls.push(name);
    const body = JSON.stringify({ name, args });
    return new Promise((resolveReply, reject) => {
      const sent = request(
        address,
        {
          method: 'POST',
          agent: false,
          headers: {
            Origin: address.origin,
            'Content-Type': 'application/json',
            'Content-Length': Buffer.byteLength(body),
          },
        },
        (response) => {
          const chunks: Buffer[] = [];
          response.on('data', (chunk: Buffer) => chunks.push(chunk));
          response.on('end', () => {
            try {
              const reply = JSON.parse(Buffer.concat(chunks).toString('utf8')) as {
                ok?: boolean;
                result?: unknown;
                error?: string;
              };
              if (reply.ok === true) resolveReply(reply.result ?? null);
              else reject(new Error(reply.error ?? `HTTP ${response.statusCode ?? '?'}`));
            } catch (error) {
              reject(error instanceof Error ? error : new Error(String(error)));
            }
          });
        },
      );
      sent.on('error', reject);
      sent.end(body);
    });
  };
  return { invoke, calls };
}
