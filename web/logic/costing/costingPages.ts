import { onBeforeClose } from '../lifecycle';
import { BacklessBreastPage } from './backlessBreastPage';
import { MonthlyOperationPage } from './monthlyOperationPage';
import { pageStore } from '../store';
import { StandardsState } from './standards';
import { wireStandardsActions } from './standardsActions';
import { StandardEditWarning } from './standardWarning';
import { initialCostingStandards } from './initialStandards';
import { ScenarioPanel } from './scenarioPanel';
import { scenarioStore } from './scenarioStore';
import { WholeChickenPage } from './wholeChickenPage';

let standardsState: StandardsState | null = null;

/** The costing standards of this page, once the costing pages have started. */
export function costingStandards(): StandardsState | null {
  return standardsState;
}

/**
 * Builds the costing pages on their mounted markup, then loads the kept
 * standards into them. Until the load is done the pages show the initial values.
 */
export async function startCostingPages(): Promise<void> {
  const store = pageStore();
  const state = new StandardsState(initialCostingStandards(), store);
  standardsState = state;
  const warning = new StandardEditWarning(store);
  warning.wire();
  new WholeChickenPage(state, warning).mount();
  new BacklessBreastPage(state, warning).mount();
  new MonthlyOperationPage(state).mount();
  wireStandardsActions(state);
  const scenarios = new ScenarioPanel(scenarioStore(), state);
  scenarios.wire();

  // Whatever is still waiting to be kept goes out before the page goes away.
  onBeforeClose(() => state.flush());

  await Promise.all([state.load(), warning.load(), scenarios.refresh()]);
}
