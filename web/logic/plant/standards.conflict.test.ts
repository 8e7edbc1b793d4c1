import { describe, expect, it } from 'vitest';
import type { VerimoraHost } from '../host/bridge';
import { hostKeptValues } from '../keptValues';
import { initialCostingStandards } from './initialStandards';
import {
  StandardsState,
  storageKeys,
  type SavedConflict,
  type SavedConflictChoice,
} from './standards';

/** The host's versioned store as two computers reach it: a write over an older version is refused. */
function versionedHost() {
  const values = new Map<string, { value: unknown; version: number }>();
  let clock = 0;
  const read = (key: string) => values.get(key) ?? { value: null, version: 0 };
  const host: VerimoraHost = {
    invoke: (name, args = {}) => {
      const { key, value, expectedVersion } = args as {
        key: string;
        value?: unknown;
        expectedVersion?: number;
      };
      if (name === 'store_read') return Promise.resolve(read(key));
      if (name !== 'store_put') return Promise.reject(new Error(`unexpected ${name}`));
      if (read(key).version !== expectedVersion) {
        return Promise.resolve({ conflict: true, ...read(key) });
      }
      clock += 1;
      values.set(key, { value: structuredClone(value), version: clock });
      return Promise.resolve({ version: clock });
    },
  };
  const savedPrice = () =>
    (read(storageKeys.saved).value as { values?: { whole?: { buyPrice?: string } } } | null)?.values
      ?.whole?.buyPrice;
  return { host, savedPrice, savedVersion: () => read(storageKeys.saved).version };
}

async function computer(host: VerimoraHost, answer: SavedConflictChoice) {
  const state = new StandardsState(initialCostingStandards(), hostKeptValues(host));
  const questions: SavedConflict[] = [];
  state.onSavedConflict((conflict) => {
    questions.push(conflict);
    return Promise.resolve(answer);
  });
  await state.load();
  return { state, questions };
}

describe('saved standards another computer changed since this one read them', () => {
  it.each([
    { answer: 'overwrite', server: '120,00', shown: '120,00', unsaved: false },
    { answer: 'takeTheirs', server: '110,00', shown: '110,00', unsaved: false },
    { answer: 'keepMine', server: '110,00', shown: '120,00', unsaved: true },
  ] as const)('are asked about, and "$answer" leaves the server at $server', async (expected) => {
    const shared = versionedHost();
    const a = await computer(shared.host, 'overwrite');
    const b = await computer(shared.host, expected.answer);

    a.state.update('whole', (whole) => (whole.buyPrice = '110,00'));
    await a.state.save();
    const aVersion = shared.savedVersion();
    b.state.update('whole', (whole) => (whole.buyPrice = '120,00'));
    await b.state.save();

    expect(a.questions).toEqual([]);
    expect(b.questions).toHaveLength(1);
    expect(b.questions[0]?.mine.whole.buyPrice).toBe('120,00');
    expect(b.questions[0]?.theirs.whole.buyPrice).toBe('110,00');
    expect(shared.savedPrice()).toBe(expected.server);
    if (expected.answer !== 'overwrite') expect(shared.savedVersion()).toBe(aVersion);
    expect(b.state.values.whole.buyPrice).toBe(expected.shown);
    expect(b.state.savedValues?.whole.buyPrice).toBe(expected.server);
    expect(b.state.hasUnsavedChanges).toBe(expected.unsaved);
  });

  it('asks once: a save after the question writes over what it showed', async () => {
    const shared = versionedHost();
    const a = await computer(shared.host, 'overwrite');
    const b = await computer(shared.host, 'keepMine');
    a.state.update('whole', (whole) => (whole.buyPrice = '110,00'));
    await a.state.save();
    b.state.update('whole', (whole) => (whole.buyPrice = '120,00'));
    await b.state.save();
    await b.state.save();
    expect(b.questions).toHaveLength(1);
    expect(shared.savedPrice()).toBe('120,00');
  });

  it('asks nothing without a conflict, nor when the other computer saved the same values', async () => {
    const shared = versionedHost();
    const a = await computer(shared.host, 'keepMine');
    const b = await computer(shared.host, 'keepMine');
    b.state.update('whole', (whole) => (whole.buyPrice = '115,00'));
    await b.state.save();
    a.state.update('whole', (whole) => (whole.buyPrice = '115,00'));
    await a.state.save();
    b.state.update('operation', (operation) => (operation.electricity = '9000'));
    await b.state.save();
    expect([...a.questions, ...b.questions]).toEqual([]);
    expect(shared.savedPrice()).toBe('115,00');
  });
});
