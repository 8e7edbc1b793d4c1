import { currentHost, type VerimoraHost } from './host';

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
}

/** What the host found when it opened its database and, once asked, checked all of it. */
export interface DatabaseStatus {
  path: string;
  recovered: boolean;
  setAsidePath: string;
  reason: string;
  /** The product values moved into the fresh database; only the records stayed in the old one. */
  keptValues: boolean;
  /** The database opened as it was; only a log file beside it that was not its own went aside. */
  keptDatabase: boolean;
}

const localPrefix = 'verimora:';

function hostKeptValues(host: VerimoraHost): KeptValues {
  return {
    async get<T>(key: string): Promise<T | null> {
      return (await host.invoke('store_get', { key })) as T | null;
    },
    async put(key, value) {
      await host.invoke('store_put', { key, value });
    },
    async remove(key) {
      await host.invoke('store_delete', { key });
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

export { memoryKeptValues };

/**
 * The host's report on its database, or null outside the host or when it cannot tell.
 * `wholeFile` has the host first check the parts opening left unchecked, which reads the whole file.
 */
export async function hostDatabaseStatus(wholeFile = false): Promise<DatabaseStatus | null> {
  const host = currentHost();
  if (host === null) return null;
  try {
    return (await host.invoke(wholeFile ? 'store_check' : 'store_status')) as DatabaseStatus;
  } catch {
    return null;
  }
}
