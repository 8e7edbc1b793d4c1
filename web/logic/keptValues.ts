import { command, currentHost, type VerimoraHost } from './host/bridge';
import type { DatabaseStatus } from './host/commands';

export type { DatabaseStatus } from './host/commands';

/**
 * The page's storage: what must survive a restart. Inside the host it lives in
 * the host's database; opened outside the host (a plain browser, a file) the
 * same keys go to localStorage, so every page works everywhere.
 */
export interface KeptValues {
  /** The stored value, or null when the key holds nothing. */
  get<T>(key: string): Promise<T | null>;
  put(key: string, value: unknown): Promise<void>;
  remove(key: string): Promise<void>;
  /**
   * Stores that other pages or computers write too merge each write with what they wrote since
   * (see `mergeKept`). This tells such a store what the caller's copy of `key` stands on when it
   * did not come from `get` as it is, and what the caller makes of the key while nothing is kept:
   * its defaults, filled in. A later merge counts only the differences from it as this page's
   * changes. Call it before writing `key`.
   */
  assumeBase?(key: string, value: unknown): void;
  /**
   * Called after a write of `key` had to take in another writer's changes. A listener adopts
   * the merged value into its copy, keeping edits made since `sent`, for example as
   * `mergeKept(change.sent, copy, change.merged)`; later merges then stand on `merged`.
   * Returns the function that stops the calls.
   */
  onChangedElsewhere?(key: string, listener: (change: ChangedElsewhere) => void): () => void;
  /**
   * Writes `value` only over what this page last read or wrote of `key`, merging nothing: when
   * another writer changed the key since, nothing is written and the answer holds what is stored
   * now (null for nothing), which this page has read from then on. Stores no other writer
   * reaches leave it out.
   */
  putUnlessChanged?(key: string, value: unknown): Promise<UnlessChanged>;
}

/** A write made only over what its writer last saw: done, or refused with what is stored now. */
export type UnlessChanged = { written: true } | { written: false; theirs: unknown };

/** What a write of this page took in from another writer. */
export interface ChangedElsewhere {
  /** What is stored now: this page's write merged with the other writer's changes. */
  readonly merged: unknown;
  /** What this page wrote from its own copy, which still lacks the other writer's changes. */
  readonly sent: unknown;
}

const localPrefix = 'verimora:';

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// Own members only: a member named like an Object.prototype property ("constructor") is data here.
function member(value: Record<string, unknown>, name: string): unknown {
  return Object.hasOwn(value, name) ? value[name] : undefined;
}

/** Whether two JSON values are equal; member order does not matter, a missing member equals undefined. */
export function sameKept(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (Array.isArray(a) || Array.isArray(b)) {
    return (
      Array.isArray(a) &&
      Array.isArray(b) &&
      a.length === b.length &&
      a.every((entry, index) => sameKept(entry, b[index]))
    );
  }
  if (!isPlainObject(a) || !isPlainObject(b)) return false;
  const names = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const name of names) if (!sameKept(member(a, name), member(b, name))) return false;
  return true;
}

/**
 * The three-way merge of a kept value that another writer changed since this page last saw it.
 * `base` is what this page last saw, `mine` what it writes now, `theirs` what is stored now;
 * undefined stands for "nothing kept". What this page did not change takes theirs, what only this
 * page changed takes mine, and what both changed differently takes mine, as this page's write is
 * the newer one. Plain objects merge member by member, recursively; arrays and scalars are taken
 * whole by the same rule.
 */
export function mergeKept(base: unknown, mine: unknown, theirs: unknown): unknown {
  if (sameKept(mine, base)) return theirs;
  if (sameKept(theirs, base) || sameKept(mine, theirs)) return mine;
  if (!isPlainObject(mine) || !isPlainObject(theirs)) return mine;
  const baseObject = isPlainObject(base) ? base : {};
  const names = new Set([...Object.keys(mine), ...Object.keys(theirs)]);
  const merged: [string, unknown][] = [];
  for (const name of names) {
    const value = mergeKept(member(baseObject, name), member(mine, name), member(theirs, name));
    if (value !== undefined) merged.push([name, value]);
  }
  // fromEntries defines members, so even "__proto__" stays a plain member.
  return Object.fromEntries(merged);
}

/** Stands for the base of a key this page never read: its first write replaces what is stored. */
const unseen = Symbol('unseen');

/** What this page knows of one key in the host's store. */
interface KeyState {
  /** The stored version last seen; 0 when nothing was stored. */
  version: number;
  /** The value stored at that version; undefined when nothing was stored. */
  stored: unknown;
  /** What this page's copy stands on: what it last read, wrote or adopted. */
  base: unknown;
}

interface StoreAnswer {
  conflict: boolean;
  value: unknown;
  version: number;
}

function storeAnswer(name: string, answer: unknown): StoreAnswer {
  const fields = isPlainObject(answer) ? answer : {};
  const version = fields.version;
  if (typeof version !== 'number' || !Number.isSafeInteger(version) || version < 0) {
    throw new Error(`Veri deposunun "${name}" yanıtı anlaşılamadı.`);
  }
  // Nothing kept reads as undefined, so a kept null stays apart from it.
  return {
    conflict: fields.conflict === true,
    value: version === 0 ? undefined : fields.value,
    version,
  };
}

// The value as the host will keep it: members set to undefined go, and later changes of the
// caller's object do not reach the copy this page remembers.
function asKept(value: unknown): unknown {
  return value === undefined ? undefined : (JSON.parse(JSON.stringify(value)) as unknown);
}

/** Conflicts in a row after which a write fails (and its keeper retries later). */
const maxWriteRounds = 5;

/**
 * The host's store, shared with other pages (and later other computers). Every write expects
 * the version this page last saw; when another writer came first, the host answers with what
 * it stored and the write is merged with it (`mergeKept`) and sent again.
 *
 * After such a merge the page's copy still lacks the other writer's changes unless an owner
 * adopts them (`onChangedElsewhere`). So the base stays the copy this page sent while the
 * merged value is remembered as stored: the next write merges again, even without a conflict,
 * and never drops the other writer's changes that this page did not touch. Once an owner has
 * adopted the merged value, later writes stand on it.
 */
function hostKeptValues(host: VerimoraHost): KeptValues {
  const known = new Map<string, KeyState>();
  // Per key, what nothing kept stands for: the owner's defaults (assumeBase).
  const defaults = new Map<string, unknown>();
  const adopters = new Map<string, Set<(change: ChangedElsewhere) => void>>();
  const queues = new Map<string, Promise<unknown>>();

  const stateOf = (key: string): KeyState =>
    known.get(key) ?? { version: 0, stored: undefined, base: unseen };

  // One call per key at a time, so each starts from what the one before it learned.
  function queued<T>(key: string, task: () => Promise<T>): Promise<T> {
    const next = (queues.get(key) ?? Promise.resolve()).then(task, task);
    const settled = next.then(
      () => undefined,
      () => undefined,
    );
    queues.set(key, settled);
    void settled.then(() => {
      if (queues.get(key) === settled) queues.delete(key);
    });
    return next;
  }

  // Whether every listener adopted the merged value; one that throws did not.
  function tellAdopters(key: string, change: ChangedElsewhere): boolean {
    const listeners = adopters.get(key);
    if (listeners === undefined || listeners.size === 0) return false;
    let adopted = true;
    for (const listener of listeners) {
      try {
        listener(change);
      } catch {
        adopted = false;
      }
    }
    return adopted;
  }

  async function write(key: string, mine: unknown): Promise<void> {
    const state = stateOf(key);
    for (let round = 0; round < maxWriteRounds; round += 1) {
      const theirs =
        state.stored === undefined && defaults.has(key) ? defaults.get(key) : state.stored;
      const candidate = state.base === unseen ? mine : mergeKept(state.base, mine, theirs);
      const name = candidate === undefined ? 'store_delete' : 'store_put';
      const answer = storeAnswer(
        name,
        candidate === undefined
          ? await command(host, 'store_delete', { key, expectedVersion: state.version })
          : await command(host, 'store_put', {
              key,
              value: candidate,
              expectedVersion: state.version,
            }),
      );
      if (answer.conflict) {
        state.version = answer.version;
        state.stored = answer.value;
        // Known from here on, even if the next round fails.
        known.set(key, state);
        continue;
      }
      const tookTheirs = !sameKept(candidate, mine);
      const adopted =
        tookTheirs && tellAdopters(key, { merged: asKept(candidate), sent: asKept(mine) });
      known.set(key, {
        version: answer.version,
        stored: candidate,
        base: tookTheirs && !adopted ? mine : candidate,
      });
      return;
    }
    throw new Error(
      `"${key}" değeri başka bir sayfa da sürekli yazdığı için kaydedilemedi; yeniden denenecek.`,
    );
  }

  return {
    get<T>(key: string): Promise<T | null> {
      return queued(key, async () => {
        const answer = storeAnswer('store_read', await command(host, 'store_read', { key }));
        // Whoever reads a value holds it from now on: later writes stand on it.
        known.set(key, { version: answer.version, stored: answer.value, base: answer.value });
        return (answer.value === undefined ? null : asKept(answer.value)) as T | null;
      });
    },
    put(key, value) {
      // Refused by the host as before: a value must be given.
      if (value === undefined) return command(host, 'store_put', { key }).then(() => undefined);
      const mine = asKept(value);
      return queued(key, () => write(key, mine));
    },
    remove(key) {
      return queued(key, () => write(key, undefined));
    },
    putUnlessChanged(key, value) {
      const mine = asKept(value);
      return queued(key, async (): Promise<UnlessChanged> => {
        const state = stateOf(key);
        const answer = storeAnswer(
          'store_put',
          await command(host, 'store_put', { key, value: mine, expectedVersion: state.version }),
        );
        // Another writer that stored the very same value asks nothing of this one.
        if (!answer.conflict || sameKept(answer.value, mine)) {
          known.set(key, { version: answer.version, stored: mine, base: mine });
          return { written: true };
        }
        known.set(key, { version: answer.version, stored: answer.value, base: answer.value });
        return { written: false, theirs: answer.value === undefined ? null : asKept(answer.value) };
      });
    },
    assumeBase(key, value) {
      const base = asKept(value);
      defaults.set(key, base);
      known.set(key, { ...stateOf(key), base });
    },
    onChangedElsewhere(key, listener) {
      let listeners = adopters.get(key);
      if (listeners === undefined) {
        listeners = new Set();
        adopters.set(key, listeners);
      }
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}

function browserKeptValues(storage: Storage): KeptValues {
  return {
    get<T>(key: string): Promise<T | null> {
      const text = storage.getItem(localPrefix + key);
      if (text === null) return Promise.resolve(null);
      try {
        return Promise.resolve(JSON.parse(text) as T);
      } catch {
        // A value some other program wrote there is not ours to read.
        return Promise.resolve(null);
      }
    },
    put(key, value) {
      storage.setItem(localPrefix + key, JSON.stringify(value));
      return Promise.resolve();
    },
    remove(key) {
      storage.removeItem(localPrefix + key);
      return Promise.resolve();
    },
  };
}

function memoryKeptValues(): KeptValues {
  const values = new Map<string, string>();
  return {
    get<T>(key: string): Promise<T | null> {
      const text = values.get(key);
      return Promise.resolve(text === undefined ? null : (JSON.parse(text) as T));
    },
    put(key, value) {
      values.set(key, JSON.stringify(value));
      return Promise.resolve();
    },
    remove(key) {
      values.delete(key);
      return Promise.resolve();
    },
  };
}

// localStorage can be missing or refuse access (private modes, sandboxed frames).
function browserStorage(): KeptValues | null {
  try {
    const storage = globalThis.localStorage;
    return browserKeptValues(storage);
  } catch {
    return null;
  }
}

let active: KeptValues | null = null;

/** The kept values of this page: the host's when there is a bridge, else localStorage, else memory. */
export function pageKeptValues(): KeptValues {
  if (active !== null) return active;
  const host = currentHost();
  if (host !== null) {
    active = hostKeptValues(host);
  } else {
    active = browserStorage() ?? memoryKeptValues();
  }
  return active;
}

/** Replaces the page's kept values (null: choose again on next use); for tests and tools. */
export function usePageKeptValues(store: KeptValues | null): void {
  active = store;
}

export { hostKeptValues, memoryKeptValues };

/**
 * The host's report on its database, or null outside the host or when it cannot tell.
 * `wholeFile` has the host first check the parts opening left unchecked, which reads the whole file.
 */
export async function hostDatabaseStatus(wholeFile = false): Promise<DatabaseStatus | null> {
  const host = currentHost();
  if (host === null) return null;
  try {
    return await command(host, wholeFile ? 'store_check' : 'store_status');
  } catch {
    return null;
  }
}
