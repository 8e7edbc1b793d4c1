import { backlessBreastTemplate } from '../costing/backlessBreast.template';
import { monthlyOperationTemplate } from '../costing/monthlyOperation.template';
import { wholeChickenTemplate } from '../costing/wholeChicken.template';
import { dailyEntryTemplate } from '../tracking/dailyEntry.template';
import type { SectionId } from './sections';

/** Pages built from markup at start-up, in mounting order. */
export const pageTemplates: readonly { sectionId: SectionId; template: string }[] = [
  { sectionId: 'system1Content', template: wholeChickenTemplate },
  { sectionId: 'system2Content', template: backlessBreastTemplate },
  { sectionId: 'system3Content', template: monthlyOperationTemplate },
  { sectionId: 'trackingEntryContent', template: dailyEntryTemplate },
];
