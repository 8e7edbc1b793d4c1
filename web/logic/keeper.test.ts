import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Keeper } from './keeper';

/** A store whose writes finish only when the test says so. */
function slowStore() {
  const writes: { value: string; finish: () => void; fail: (error: Error) => void }[] = [];
  let value = '';
  const keeper = new Keeper(
    () =>
      new Promise<void>((resolve, reject) => {
        writes.push({ value, finish: resolve, fail: reject });
      }),
    { retryDelayMs: 100, maxRetryDelayMs: 400 },
  );
  const type = (text: string): void => {
    value = text;
    keeper.changed();
  };
  /** Lets the page's pending promise work run. */
  const settle = () => vi.advanceTimersByTimeAsync(0);
  return { keeper, writes, type, settle, values: () => writes.map((write) => write.value) };
}

describe('keeper', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('writes the first change at once, without waiting for a pause', async () => {
    const { writes, type, settle, values } = slowStore();
    type('1');
    await settle();
    expect(values()).toEqual(['1']);
    writes[0]?.finish();
    await vi.advanceTimersByTimeAsync(60_000);
    // Nothing is written after the value stops changing.
    expect(writes).toHaveLength(1);
  });

  it.each([
    { during: ['10'], follow: '10' },
    { during: ['10', '104', '104,', '104,5'], follow: '104,5' },
    { during: Array.from({ length: 40 }, (_, index) => `${index}`), follow: '39' },
  ])(
    'merges $during.length edit(s) made during a write into one next write of the latest value',
    async ({ during, follow }) => {
      const { writes, type, settle, values } = slowStore();
      type('1');
      await settle();
      for (const text of during) {
        type(text);
        await settle();
      }
      expect(values()).toEqual(['1']);
      writes[0]?.finish();
      await settle();
      expect(values()).toEqual(['1', follow]);
      writes[1]?.finish();
      await vi.advanceTimersByTimeAsync(60_000);
      expect(writes).toHaveLength(2);
    },
  );

  it('keeps the order of the edits: the store ends with the latest value even after a slow write', async () => {
    const { writes, type, settle } = slowStore();
    for (const text of ['a', 'ab', 'abc']) {
      type(text);
      await settle();
    }
    const landed: string[] = [];
    let finished = 0;
    while (finished < writes.length) {
      // Whatever is open finishes newest first, as when an earlier write is the slow one.
      const open = writes.slice(finished).reverse();
      finished = writes.length;
      for (const write of open) {
        write.finish();
        landed.push(write.value);
      }
      await settle();
    }
    expect(landed).toEqual(['a', 'abc']);
  });

  it('reports a failure once, retries with a growing wait, and reports the recovery', async () => {
    const { keeper, writes, type, settle, values } = slowStore();
    const events: string[] = [];
    keeper.onFailure((error) => events.push(`failed: ${(error as Error).message}`));
    keeper.onRecovery(() => events.push('recovered'));

    type('5');
    await settle();
    // Each row: how long the keeper waits before the next try, then that try fails too.
    for (const waited of [100, 200, 400, 400]) {
      writes.at(-1)?.fail(new Error('database is locked'));
      await settle();
      expect(keeper.failing).toBe(true);
      const tries = writes.length;
      await vi.advanceTimersByTimeAsync(waited - 1);
      expect(writes, `no retry before ${waited} ms`).toHaveLength(tries);
      await vi.advanceTimersByTimeAsync(1);
      expect(writes, `a retry after ${waited} ms`).toHaveLength(tries + 1);
    }
    expect(events).toEqual(['failed: database is locked']);
    expect(values().every((value) => value === '5')).toBe(true);

    writes.at(-1)?.finish();
    await settle();
    expect(keeper.failing).toBe(false);
    expect(events).toEqual(['failed: database is locked', 'recovered']);
    const tries = writes.length;
    await vi.advanceTimersByTimeAsync(60_000);
    expect(writes).toHaveLength(tries);
  });

  it('tries again at the next edit instead of waiting for the retry', async () => {
    const { writes, type, settle, values } = slowStore();
    type('5');
    await settle();
    writes[0]?.fail(new Error('disk full'));
    await settle();
    type('55');
    await settle();
    expect(values()).toEqual(['5', '55']);
    writes[1]?.finish();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(writes).toHaveLength(2);
  });

  it('answers a flush when its value is kept, and rejects it when that write fails', async () => {
    const { keeper, writes, type, settle, values } = slowStore();
    type('1');
    await settle();
    type('2');
    const flushed = vi.fn();
    void keeper.flush().then(flushed);
    await settle();
    writes[0]?.finish();
    await settle();
    // The first write carried '1' only; the flush waits for the one carrying '2'.
    expect(flushed).not.toHaveBeenCalled();
    expect(values()).toEqual(['1', '2']);
    writes[1]?.finish();
    await settle();
    expect(flushed).toHaveBeenCalledTimes(1);

    const failing = keeper.flush();
    await settle();
    writes[2]?.fail(new Error('disk full'));
    await expect(failing).rejects.toThrow('disk full');
  });

  it('counts a write that throws before it starts as a failure', async () => {
    const failures: unknown[] = [];
    let calls = 0;
    const keeper = new Keeper(
      () => {
        calls += 1;
        throw new Error('no bridge');
      },
      { retryDelayMs: 50 },
    );
    keeper.onFailure((error) => failures.push(error));
    await expect(keeper.flush()).rejects.toThrow('no bridge');
    expect(failures).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(50);
    expect(calls).toBe(2);
  });
});
