import { command, currentHost, type VerimoraHost } from '../host/bridge';
import type { Scenario } from '../host/commands';
import { pageKeptValues, type KeptValues } from '../keptValues';
import { isScenarioName } from '../settings/backupDocument';

/**
 * Where saved calculations are kept. Inside the host: its `scenarios` table. Outside it: one
 * entry of the page's kept values, with the same rules and refusals.
 */
export interface ScenarioStore {
  /** Every scenario, by name. */
  list(): Promise<Scenario[]>;
  /** Adds the scenario `id`, or replaces it; a name another scenario holds is refused. */
  save(id: string, name: string, payload: object): Promise<Scenario>;
  /** Whether a scenario was removed. */
  remove(id: string): Promise<boolean>;
}

export const localScenarioKey = 'scenarios.saved';

const nameRule =
  'Senaryo adı ("name") baştaki ve sondaki boşluklar olmadan 1 ile 60 karakter arasında olmalı';

function byName(a: Scenario, b: Scenario): number {
  return a.name < b.name ? -1 : a.name > b.name ? 1 : a.id < b.id ? -1 : 1;
}

function hostScenarioStore(host: VerimoraHost): ScenarioStore {
  return {
    async list() {
      return command(host, 'scenarios_list');
    },
    async save(id, name, payload) {
      return command(host, 'scenario_save', { id, name, payload });
    },
    async remove(id) {
      return await command(host, 'scenario_delete', { id });
    },
  };
}

/** Scenarios kept as one list among the page's kept values; for pages that run without the host. */
export function localScenarioStore(
  keptValues: KeptValues,
  now: () => Date = () => new Date(),
): ScenarioStore {
  const read = async (): Promise<Scenario[]> => {
    const kept = await keptValues.get<unknown>(localScenarioKey);
    return Array.isArray(kept) ? (kept as Scenario[]) : [];
  };
  return {
    async list() {
      return (await read()).sort(byName);
    },
    async save(id, name, payload) {
      if (!isScenarioName(name)) throw new Error(nameRule);
      const scenarios = await read();
      if (scenarios.some((kept) => kept.name === name && kept.id !== id)) {
        throw new Error('Senaryo saklanamadı: bu adla başka bir senaryo var');
      }
      const saved: Scenario = {
        id,
        name,
        updatedAt: now().toISOString(),
        payload: JSON.parse(JSON.stringify(payload)) as object,
      };
      await keptValues.put(localScenarioKey, [
        ...scenarios.filter((kept) => kept.id !== id),
        saved,
      ]);
      return saved;
    },
    async remove(id) {
      const scenarios = await read();
      const rest = scenarios.filter((kept) => kept.id !== id);
      if (rest.length === scenarios.length) return false;
      await keptValues.put(localScenarioKey, rest);
      return true;
    },
  };
}

/** The scenarios of this page: the host's when there is a bridge, else the page's kept values. */
export function scenarioStore(): ScenarioStore {
  const host = currentHost();
  return host !== null ? hostScenarioStore(host) : localScenarioStore(pageKeptValues());
}
