import type { HelpTopic, PageEntry, PageId, ReportView } from '../app/context';

// The pages the frame shows, handed over once at start-up, and which one is current.

export type { HelpTopic, PageId, ReportView };

let shownPages: readonly PageEntry[] = [];
let currentPage: PageId = 'system1Content';

/** The frame's pages, in menu order; set once by the application root. */
export function setPages(pages: readonly PageEntry[]): void {
  shownPages = pages;
}

export function framePages(): readonly PageEntry[] {
  return shownPages;
}

export function pageDefinition(pageId: PageId): PageEntry | undefined {
  return shownPages.find((page) => page.id === pageId);
}

export function isPageId(value: string): value is PageId {
  return shownPages.some((page) => page.id === value);
}

export function getCurrentPage(): PageId {
  return currentPage;
}

export function setCurrentPage(pageId: PageId): void {
  currentPage = pageId;
}

/** Help topic of the current page, for the user guide; "overview" when none fits. */
export function currentHelpTopic(): HelpTopic | 'overview' {
  return pageDefinition(currentPage)?.help.topic ?? 'overview';
}
