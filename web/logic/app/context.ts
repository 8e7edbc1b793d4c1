import type { StandardsState } from '../plant/standards';
import type { StandardEditWarning } from '../costing/standardWarning';
import type { KeptValues } from '../keptValues';
import type { RecordBook } from '../records/recordBook';

// The contract between the application root, the frame and the pages: which pages there are,
// what a page declares and what the root hands it. It imports no page, so pages and the frame
// can stand on it while only the root imports the page list (pages.ts).

/** The section ids of the program's pages. */
export const pageIds = [
  'system1Content',
  'system2Content',
  'system3Content',
  'trackingEntryContent',
  'trackingResultsContent',
  'trackingMonthlyContent',
] as const;
export type PageId = (typeof pageIds)[number];

/** The guide's article keys, one per page, in menu order. */
export const helpTopics = [
  'whole',
  'backless',
  'operation',
  'daily',
  'records',
  'reports',
] as const;
export type HelpTopic = (typeof helpTopics)[number];
/** The stored values of the start-page choices "Program açıldığında" offers. */
export type StartChoice = '1' | '2' | '3';
/** The two views of the reports page. */
export type ReportView = 'monthly' | 'yearly';

export type PageGroup = 'management' | 'tracking';

export interface PageGroupDefinition {
  readonly title: string;
  readonly workspaceId: string;
  readonly navItemsId: string;
}

export const pageGroups: Readonly<Record<PageGroup, PageGroupDefinition>> = {
  management: {
    title: 'Ürün Yönetimi',
    workspaceId: 'managementWorkspace',
    navItemsId: 'managementNavItems',
  },
  tracking: {
    title: 'Üretim Takibi',
    workspaceId: 'trackingWorkspace',
    navItemsId: 'trackingNavItems',
  },
};

/** A second row of tabs under a page's tab, each showing one view of the page. */
export interface PageSubtab {
  readonly id: string;
  readonly label: string;
  readonly view: ReportView;
  readonly viewId: string;
}

export interface PageDefinition {
  /** Id of the page's section element. */
  readonly id: PageId;
  readonly group: PageGroup;
  readonly tab: {
    readonly id: string;
    readonly label: string;
    /** Markup of the tab's icon. */
    readonly icon: string;
    readonly subtabs?: readonly PageSubtab[];
    /** Id and accessible name of the row of subtabs. */
    readonly subnavId?: string;
    readonly subnavLabel?: string;
  };
  /** The guide's article on the page: its topic key and its markup. */
  readonly help: { readonly topic: HelpTopic; readonly article: string };
  /** The choice "Program açıldığında" offers for this page, with its stored value. */
  readonly startChoice?: { readonly value: StartChoice; readonly text: string };
  readonly template: string;
  /** Wires the page on its mounted markup; its `start` runs once the shared state has loaded. */
  readonly mount: (app: AppContext) => MountedPage | undefined;
}

/** A page as the frame and the settings read it. */
export type PageEntry = PageDefinition;

/** What the application root hands each page: the shared state and the ways to other pages. */
export interface AppContext {
  /** The page's kept values and settings. */
  readonly keptValues: KeptValues;
  readonly standards: StandardsState;
  /** Asks once per edit session before a standard production value changes. */
  readonly standardWarning: StandardEditWarning;
  readonly records: RecordBook;
  showPage(pageId: PageId, reportView?: ReportView): void;
  /** Shows one saved shift of a day on the records page. */
  openRecord(date: string, id?: string): void;
  /** How the records page shows a shift when another page asks for one. */
  answerRecordRequests(show: (date: string, id?: string) => Promise<void>): void;
}

/** A mounted page; `start` fills it once the standards are loaded. */
export interface MountedPage {
  readonly start?: () => Promise<void>;
}
