import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { memoryKeptValues, type KeptValues } from '../keptValues';
import { mergeStandards, StandardsState, storageKeys, type CostingStandards } from './standards';
import { initialCostingStandards } from './initialStandards';

function initial(): CostingStandards {
  return initialCostingStandards();
}

describe('standards layers', () => {
  let store: KeptValues;
  beforeEach(() => {
    store = memoryKeptValues();
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('goes back to the initial values before any save and to the saved set after one', async () => {
    const state = new StandardsState(initial(), store);
    await state.load();
    expect(state.hasUnsavedChanges).toBe(false);

    state.update('whole', (whole) => (whole.buyPrice = '110,00'));
    expect(state.hasUnsavedChanges).toBe(true);
    await state.reset();
    expect(state.values.whole.buyPrice).toBe('103,00');

    state.update('whole', (whole) => (whole.buyPrice = '120,00'));
    await state.save();
    expect(state.hasUnsavedChanges).toBe(false);
    state.update('whole', (whole) => (whole.prices['Kalçalı But'] = '99,00'));
    await state.reset();
    expect(state.values.whole.buyPrice).toBe('120,00');
    expect(state.values.whole.prices['Kalçalı But']).toBe('95,00');

    // The factory reset leaves the saved set alone.
    await state.resetToInitial();
    expect(state.values.whole.buyPrice).toBe('103,00');
    expect(state.savedValues?.whole.buyPrice).toBe('120,00');
  });

  it('follows unsaved changes share by share, and names the share an edit changed', async () => {
    const state = new StandardsState(initial(), store);
    await state.load();
    const parts: (string | null)[] = [];
    state.subscribe((_values, _cause, part) => parts.push(part));

    state.update('whole', (whole) => (whole.buyPrice = '110,00'));
    state.update('operation', (operation) => (operation.electricity = '1,00'));
    expect(state.hasUnsavedChanges).toBe(true);
    // Typing the old value back clears one share; the other still differs.
    state.update('whole', (whole) => (whole.buyPrice = '103,00'));
    expect(state.hasUnsavedChanges).toBe(true);
    state.update(
      'operation',
      (operation) => (operation.electricity = initial().operation.electricity),
    );
    expect(state.hasUnsavedChanges).toBe(false);

    // A set opened whole is compared whole again, against the reference of the moment.
    state.openWorking({ ...initial(), backless: { ...initial().backless, buyPrice: '1,00' } });
    expect(state.hasUnsavedChanges).toBe(true);
    await state.save();
    expect(state.hasUnsavedChanges).toBe(false);
    expect(parts).toEqual(['whole', 'operation', 'whole', 'operation', null, null]);
  });

  it('keeps a burst of edits made at once with one write, and loads it back', async () => {
    const put = vi.spyOn(store, 'put');
    const state = new StandardsState(initial(), store, 400);
    await state.load();
    for (const text of ['1', '10', '104', '104,5']) {
      state.update('whole', (whole) => (whole.buyPrice = text));
    }
    expect(put).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(400);
    expect(put).toHaveBeenCalledTimes(1);

    const reopened = new StandardsState(initial(), store);
    await reopened.load();
    expect(reopened.values.whole.buyPrice).toBe('104,5');
    // Nothing was saved, so the typed values stay "not saved" after a restart.
    expect(reopened.hasUnsavedChanges).toBe(true);
  });

  it('reports a failed write instead of losing it silently', async () => {
    const failing: KeptValues = { ...store, put: () => Promise.reject(new Error('disk full')) };
    const state = new StandardsState(initial(), failing, 10);
    await state.load();
    const failures: unknown[] = [];
    state.onWriteFailure((error) => failures.push(error));
    state.update('whole', (whole) => (whole.weight = '2'));
    await vi.advanceTimersByTimeAsync(10);
    expect(failures).toHaveLength(1);
    await expect(state.save()).rejects.toThrow('disk full');
  });

  it('retries refused sets until the store takes them, and then reports the recovery', async () => {
    let refusing = true;
    const locking: KeptValues = {
      ...store,
      put: (key, value) =>
        refusing ? Promise.reject(new Error('database is locked')) : store.put(key, value),
    };
    const state = new StandardsState(initial(), locking, 100);
    await state.load();
    const events: string[] = [];
    state.onWriteFailure(() => events.push('failed'));
    state.onWriteRecovered(() => events.push('recovered'));

    state.update('whole', (whole) => (whole.buyPrice = '111,00'));
    await expect(state.save()).rejects.toThrow('database is locked');
    state.update('whole', (whole) => (whole.weight = '2,75'));
    await vi.advanceTimersByTimeAsync(1000);
    expect(events).toEqual(['failed']);

    refusing = false;
    await vi.advanceTimersByTimeAsync(10_000);
    expect(events).toEqual(['failed', 'recovered']);
    const reopened = new StandardsState(initial(), store);
    await reopened.load();
    expect(reopened.savedValues?.whole.buyPrice).toBe('111,00');
    expect(reopened.values.whole.buyPrice).toBe('111,00');
    expect(reopened.values.whole.weight).toBe('2,75');
  });

  it('reads stored sets defensively', async () => {
    const cases: [unknown, string][] = [
      [null, '103,00'],
      ['garbage', '103,00'],
      [{ whole: { buyPrice: 12 } }, '103,00'],
      [{ whole: { buyPrice: '99,90', unknownField: true } }, '99,90'],
    ];
    for (const [stored, buyPrice] of cases) {
      const merged = mergeStandards(stored, initial());
      expect(merged.whole.buyPrice).toBe(buyPrice);
      expect(merged.whole.prices['Uçlu Kanat']).toBe('160,00');
    }
    await store.put(storageKeys.working, {
      version: 1,
      values: { whole: { forms: { but: 'sarma' } } },
    });
    const state = new StandardsState(initial(), store);
    await state.load();
    expect(state.values.whole.forms).toEqual({
      but: 'sarma',
      wing: 'whole',
      soup: 'whole',
      breast: 'skinless',
    });
  });
});
