import { initialBacklessStandards } from './backlessBreast.model';
import { initialOperationStandards } from './monthlyOperation.model';
import type { CostingStandards } from './standards';
import { initialWholeChickenStandards } from './wholeChicken.model';

/** The standards the program starts with, and factory reset returns to. */
export function initialCostingStandards(): CostingStandards {
  return {
    whole: initialWholeChickenStandards(),
    backless: initialBacklessStandards(),
    operation: initialOperationStandards(),
  };
}
