import { command, currentHost, type VerimoraHost } from '../host/bridge';
import type { Scenario } from '../host/commands';

/** Where saved calculations are kept: the host's `scenarios` table, through its commands. */
export interface ScenarioStore {
  /** Every scenario, by name. */
  list(): Promise<Scenario[]>;
  /** Adds the scenario `id`, or replaces it; a name another scenario holds is refused. */
  save(id: string, name: string, payload: object): Promise<Scenario>;
  /** Whether a scenario was removed. */
  remove(id: string): Promise<boolean>;
}

function hostScenarioStore(host: VerimoraHost | null): ScenarioStore {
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

/** The scenarios of this page, kept by the host; without a bridge every call says there is none. */
export function scenarioStore(): ScenarioStore {
  return hostScenarioStore(currentHost());
}
