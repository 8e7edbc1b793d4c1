import { describe, expect, it } from 'vitest';
import type { VerimoraHost } from './host/bridge';
import { hostKeptValues, mergeKept, type ChangedElsewhere } from './keptValues';

describe('three-way merge of a kept value', () => {
  const absent = undefined;
  const cases: { name: string; base: unknown; mine: unknown; theirs: unknown; merged: unknown }[] =
    [
      { name: 'nobody changed it', base: 1, mine: 1, theirs: 1, merged: 1 },
      { name: 'only theirs changed', base: 1, mine: 1, theirs: 2, merged: 2 },
      { name: 'only mine changed', base: 1, mine: 3, theirs: 1, merged: 3 },
      { name: 'both changed alike', base: 1, mine: 4, theirs: 4, merged: 4 },
      { name: 'both changed differently: mine is newer', base: 1, mine: 3, theirs: 2, merged: 3 },
      {
        name: 'different members of one object',
        base: { a: '1', b: '1' },
        mine: { a: '2', b: '1' },
        theirs: { a: '1', b: '3' },
        merged: { a: '2', b: '3' },
      },
      {
        name: 'nested members, as in the standards',
        base: {
          version: 1,
          values: { whole: { buyPrice: '103', prices: { but: '95', wing: '70' } } },
        },
        mine: {
          version: 1,
          values: { whole: { buyPrice: '103', prices: { but: '95', wing: '88' } } },
        },
        theirs: {
          version: 1,
          values: { whole: { buyPrice: '110', prices: { but: '99', wing: '70' } } },
        },
        merged: {
          version: 1,
          values: { whole: { buyPrice: '110', prices: { but: '99', wing: '88' } } },
        },
      },
      {
        name: 'the same member changed on both sides',
        base: { a: '1', b: '1' },
        mine: { a: '2', b: '1' },
        theirs: { a: '5', b: '6' },
        merged: { a: '2', b: '6' },
      },
      {
        name: 'a member theirs added or removed while mine kept it',
        base: { a: 1, gone: 1 },
        mine: { a: 2, gone: 1 },
        theirs: { a: 1, added: 1 },
        merged: { a: 2, added: 1 },
      },
      {
        name: 'a member mine removed, whether or not theirs changed it',
        base: { a: 1, b: 1, c: 1 },
        mine: { c: 1 },
        theirs: { a: 1, b: 2, c: 2 },
        merged: { c: 2 },
      },
      {
        name: 'arrays are taken whole: only theirs changed',
        base: { list: [1, 2] },
        mine: { list: [1, 2] },
        theirs: { list: [1, 2, 3] },
        merged: { list: [1, 2, 3] },
      },
      {
        name: 'arrays are taken whole: both changed',
        base: { list: [{ id: 'a', amount: '1' }] },
        mine: { list: [{ id: 'a', amount: '2' }] },
        theirs: {
          list: [
            { id: 'a', amount: '1' },
            { id: 'b', amount: '5' },
          ],
        },
        merged: { list: [{ id: 'a', amount: '2' }] },
      },
      {
        name: 'member order does not count as a change',
        base: { a: 1, b: { c: 1, d: 2 } },
        mine: { b: { d: 2, c: 1 }, a: 1 },
        theirs: { a: 9, b: { c: 1, d: 2 } },
        merged: { a: 9, b: { c: 1, d: 2 } },
      },
      {
        name: 'nothing kept before: both created it, mine wins where they differ',
        base: absent,
        mine: { a: 1, b: 2 },
        theirs: { b: 3, c: 4 },
        merged: { a: 1, b: 2, c: 4 },
      },
      {
        name: 'theirs removed it, mine unchanged',
        base: { a: 1 },
        mine: { a: 1 },
        theirs: absent,
        merged: absent,
      },
      {
        name: 'theirs removed it, mine changed',
        base: { a: 1 },
        mine: { a: 2 },
        theirs: absent,
        merged: { a: 2 },
      },
      {
        name: 'mine removes it, theirs unchanged',
        base: { a: 1 },
        mine: absent,
        theirs: { a: 1 },
        merged: absent,
      },
      {
        name: 'a kept null is not nothing',
        base: absent,
        mine: absent,
        theirs: null,
        merged: null,
      },
      {
        name: 'an object that became a scalar on one side',
        base: { a: 1 },
        mine: { a: 1 },
        theirs: 'metin',
        merged: 'metin',
      },
      {
        name: 'members named like object properties are data',
        base: {},
        mine: { constructor: 'a', ['__proto__']: 'b' },
        theirs: { toString: 'c' },
        merged: { constructor: 'a', ['__proto__']: 'b', toString: 'c' },
      },
    ];

  for (const c of cases) {
    it(c.name, () => {
      const merged = mergeKept(c.base, c.mine, c.theirs);
      expect(merged).toEqual(c.merged);
      // The host keeps JSON: what it would hold must be the same.
      expect(JSON.stringify(merged)).toBe(JSON.stringify(c.merged));
    });
  }

  it('keeps "__proto__" an own member, never the prototype', () => {
    const merged = mergeKept({}, JSON.parse('{"__proto__": {"x": 1}}'), {}) as object;
    expect(Object.getPrototypeOf(merged)).toBe(Object.prototype);
    expect(Object.keys(merged)).toEqual(['__proto__']);
  });
});

/**
 * The host's versioned store as the page sees it through the bridge: every write gets a version
 * no earlier write had, and a write expecting another version gets what is stored now.
 */
function sharedStore() {
  const values = new Map<string, { text: string; version: number }>();
  let clock = 1000;
  const calls: [string, Record<string, unknown>][] = [];
  const read = (key: string) => {
    const kept = values.get(key);
    return kept === undefined
      ? { value: null, version: 0 }
      : { value: JSON.parse(kept.text) as unknown, version: kept.version };
  };
  const answer = (name: string, args: Record<string, unknown>): unknown => {
    const key = args.key as string;
    if (name === 'store_read') return read(key);
    const expected = args.expectedVersion;
    if (typeof expected !== 'number') throw new Error(`${name} without a version`);
    if (read(key).version !== expected) return { conflict: true, ...read(key) };
    if (name === 'store_delete') {
      values.delete(key);
      return { version: 0 };
    }
    clock += 1;
    values.set(key, { text: JSON.stringify(args.value), version: clock });
    return { version: clock };
  };
  const page = (): VerimoraHost => ({
    invoke: (name, args = {}) => {
      calls.push([name, args as Record<string, unknown>]);
      return Promise.resolve(answer(name, args as Record<string, unknown>));
    },
  });
  return { page, calls, stored: (key: string) => read(key).value, values };
}

describe('the host store shared by two pages', () => {
  const key = 'standards.working';

  it('reads with the version and writes expecting it', async () => {
    const store = sharedStore();
    const kept = hostKeptValues(store.page());
    expect(await kept.get(key)).toBeNull();
    await kept.put(key, { a: 1 });
    await kept.put(key, { a: 2 });
    await kept.remove(key);
    expect(store.calls).toEqual([
      ['store_read', { key }],
      ['store_put', { key, value: { a: 1 }, expectedVersion: 0 }],
      ['store_put', { key, value: { a: 2 }, expectedVersion: 1001 }],
      ['store_delete', { key, expectedVersion: 1002 }],
    ]);
    expect(store.values.has(key)).toBe(false);
  });

  it('keeps both pages’ changes of different members, also through later writes', async () => {
    const store = sharedStore();
    const first = hostKeptValues(store.page());
    const second = hostKeptValues(store.page());
    await first.put(key, { a: '1', b: '1', c: '1' });
    await second.get(key);

    await first.put(key, { a: '2', b: '1', c: '1' });
    await second.put(key, { a: '1', b: '3', c: '1' });
    expect(store.stored(key)).toEqual({ a: '2', b: '3', c: '1' });

    // The second page's copy still lacks the first page's change; its next write keeps it anyway.
    await second.put(key, { a: '1', b: '3', c: '4' });
    expect(store.stored(key)).toEqual({ a: '2', b: '3', c: '4' });
    await second.put(key, { a: '1', b: '5', c: '4' });
    expect(store.stored(key)).toEqual({ a: '2', b: '5', c: '4' });
  });

  it('lets the later write of the same member win, and an older page does not bring it back', async () => {
    const store = sharedStore();
    const first = hostKeptValues(store.page());
    const second = hostKeptValues(store.page());
    await first.put(key, { a: '1', b: '1' });
    await second.get(key);
    await first.put(key, { a: '2', b: '1' });
    await second.put(key, { a: '3', b: '1' });
    expect(store.stored(key)).toEqual({ a: '3', b: '1' });
    // The first page still shows "2" but did not change it again: the newer "3" stays.
    await first.put(key, { a: '2', b: '4' });
    expect(store.stored(key)).toEqual({ a: '3', b: '4' });
  });

  it('merges against the defaults both pages started from while nothing was kept', async () => {
    const store = sharedStore();
    const defaults = { a: '1', b: '1' };
    const [first, second] = [hostKeptValues(store.page()), hostKeptValues(store.page())];
    for (const page of [first, second]) {
      expect(await page.get(key)).toBeNull();
      page.assumeBase?.(key, defaults);
    }
    await first.put(key, { a: '2', b: '1' });
    await second.put(key, { a: '1', b: '3' });
    expect(store.stored(key)).toEqual({ a: '2', b: '3' });

    // Keeping the defaults themselves writes them; it never turns into a removal.
    const third = hostKeptValues(store.page());
    third.assumeBase?.('standards.saved', defaults);
    await third.put('standards.saved', defaults);
    expect(store.stored('standards.saved')).toEqual(defaults);
  });

  it('tells an owner what it took in; once adopted, later writes stand on the merged value', async () => {
    const store = sharedStore();
    const first = hostKeptValues(store.page());
    const second = hostKeptValues(store.page());
    await first.put(key, { a: '1', b: '1' });
    await second.get(key);
    const changes: ChangedElsewhere[] = [];
    let copy: unknown = { a: '1', b: '1' };
    second.onChangedElsewhere?.(key, (change) => {
      changes.push(change);
      copy = mergeKept(change.sent, copy, change.merged);
    });

    await first.put(key, { a: '2', b: '1' });
    copy = { a: '1', b: '3' };
    await second.put(key, copy);
    expect(changes).toEqual([{ merged: { a: '2', b: '3' }, sent: { a: '1', b: '3' } }]);
    expect(copy).toEqual({ a: '2', b: '3' });

    // The user puts "a" back as it was before the other page's change: that is a change now.
    await second.put(key, { a: '1', b: '3' });
    expect(store.stored(key)).toEqual({ a: '1', b: '3' });
    expect(changes).toHaveLength(1);
  });

  it('replaces what is stored when the page never read the key', async () => {
    const store = sharedStore();
    await hostKeptValues(store.page()).put(key, { a: '1', b: '1' });
    await hostKeptValues(store.page()).put(key, { a: '2' });
    expect(store.stored(key)).toEqual({ a: '2' });
  });

  it('gives up after a bounded number of conflicts, knowing the newest version', async () => {
    let version = 0;
    const calls: unknown[] = [];
    const busy = hostKeptValues({
      invoke: (_name, args) => {
        calls.push(args);
        version += 1;
        return Promise.resolve({ conflict: true, value: { a: String(version) }, version });
      },
    });
    await expect(busy.put(key, { a: 'x' })).rejects.toThrow('kaydedilemedi');
    expect(calls).toHaveLength(5);
    expect(calls.map((args) => (args as { expectedVersion: number }).expectedVersion)).toEqual([
      0, 1, 2, 3, 4,
    ]);
  });

  it('never lets a caller’s later change of its object reach what the page remembers', async () => {
    const store = sharedStore();
    const first = hostKeptValues(store.page());
    const second = hostKeptValues(store.page());
    const written = { a: '1', b: '1' };
    await first.put(key, written);
    await second.get(key);
    written.b = 'changed without a write';
    await second.put(key, { a: '1', b: '3' });
    await first.put(key, { a: '2', b: '1' });
    expect(store.stored(key)).toEqual({ a: '2', b: '3' });

    const third = hostKeptValues(store.page());
    const read = await third.get<{ a: string; b: string }>(key);
    if (read !== null) read.a = 'changed without a write';
    await first.put(key, { a: '4', b: '1' });
    await third.put(key, { a: '2', b: '5' });
    expect(store.stored(key)).toEqual({ a: '4', b: '5' });
  });
});
