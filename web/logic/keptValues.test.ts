import { afterEach, describe, expect, it } from 'vitest';
import { pageKeptValues, usePageKeptValues } from './keptValues';

class MemoryStorage {
  readonly items = new Map<string, string>();
  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    this.items.set(key, value);
  }
  removeItem(key: string): void {
    this.items.delete(key);
  }
}

const scope = globalThis as Record<string, unknown>;

afterEach(() => {
  delete scope.verimoraHost;
  delete scope.localStorage;
  usePageKeptValues(null);
});

describe('kept values', () => {
  it('goes through the host when there is a bridge', async () => {
    const calls: [string, unknown][] = [];
    scope.verimoraHost = {
      invoke: (name: string, args: unknown) => {
        calls.push([name, args]);
        return Promise.resolve(
          name === 'store_read' ? { value: { a: 1 }, version: 7 } : { version: 7 },
        );
      },
    };
    const store = pageKeptValues();
    await store.put('k', { a: 1 });
    expect(await store.get('k')).toEqual({ a: 1 });
    await store.remove('k');
    expect(calls).toEqual([
      ['store_put', { key: 'k', value: { a: 1 }, expectedVersion: 0 }],
      ['store_read', { key: 'k' }],
      ['store_delete', { key: 'k', expectedVersion: 7 }],
    ]);
  });

  it('falls back to localStorage, under its own prefix, and ignores what it cannot read', async () => {
    const storage = new MemoryStorage();
    scope.localStorage = storage;
    const store = pageKeptValues();
    await store.put('standards.working', { version: 1 });
    expect(storage.getItem('verimora:standards.working')).toBe('{"version":1}');
    expect(await store.get('standards.working')).toEqual({ version: 1 });
    storage.setItem('verimora:broken', '{not json');
    expect(await store.get('broken')).toBeNull();
    await store.remove('standards.working');
    expect(await store.get('standards.working')).toBeNull();
  });

  it('keeps values in memory when no storage is allowed', async () => {
    Object.defineProperty(scope, 'localStorage', {
      configurable: true,
      get() {
        throw new Error('denied');
      },
    });
    const store = pageKeptValues();
    await store.put('x', [1, 2]);
    expect(await store.get('x')).toEqual([1, 2]);
  });
});
