// The six pages, their workspaces and tabs, and which one is current.

export type SectionId =
  | 'system1Content'
  | 'system2Content'
  | 'system3Content'
  | 'trackingEntryContent'
  | 'trackingResultsContent'
  | 'trackingMonthlyContent';

export type HelpTopic = 'whole' | 'backless' | 'operation' | 'daily' | 'records' | 'reports';

export type ReportView = 'monthly' | 'yearly';

export interface PageEntry {
  readonly sectionId: SectionId;
  readonly workspaceId: 'managementWorkspace' | 'trackingWorkspace';
  readonly tabId: string;
  readonly helpTopic: HelpTopic;
}

export const pages: readonly PageEntry[] = [
  {
    sectionId: 'system1Content',
    workspaceId: 'managementWorkspace',
    tabId: 'module1Tab',
    helpTopic: 'whole',
  },
  {
    sectionId: 'system2Content',
    workspaceId: 'managementWorkspace',
    tabId: 'module2Tab',
    helpTopic: 'backless',
  },
  {
    sectionId: 'system3Content',
    workspaceId: 'managementWorkspace',
    tabId: 'module3Tab',
    helpTopic: 'operation',
  },
  {
    sectionId: 'trackingEntryContent',
    workspaceId: 'trackingWorkspace',
    tabId: 'trackingEntryTab',
    helpTopic: 'daily',
  },
  {
    sectionId: 'trackingResultsContent',
    workspaceId: 'trackingWorkspace',
    tabId: 'trackingResultsTab',
    helpTopic: 'records',
  },
  {
    sectionId: 'trackingMonthlyContent',
    workspaceId: 'trackingWorkspace',
    tabId: 'trackingMonthlyTab',
    helpTopic: 'reports',
  },
];

export function isSectionId(value: string): value is SectionId {
  return pages.some((page) => page.sectionId === value);
}

/** Management pages are the ones whose id begins with "system". */
export function isManagementSection(sectionId: SectionId): boolean {
  return sectionId.startsWith('system');
}

let currentSection: SectionId = 'system1Content';

export function getCurrentSection(): SectionId {
  return currentSection;
}

export function setCurrentSection(sectionId: SectionId): void {
  currentSection = sectionId;
}

/** Help topic of the current page, for the user guide; "overview" when none fits. */
export function currentHelpTopic(): HelpTopic | 'overview' {
  return pages.find((page) => page.sectionId === currentSection)?.helpTopic ?? 'overview';
}
