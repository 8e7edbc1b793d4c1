import { pageGroups, type PageEntry, type PageSubtab } from '../app/context';
import { byId, requireById } from '../dom';
import { escapeHtml } from '../formats';
import {
  framePages,
  isPageId,
  pageDefinition,
  setCurrentPage,
  setPages,
  type PageId,
  type ReportView,
} from './sections';

const managementActionsId = 'managementHeaderActions';

/** Puts the standards actions at the start of a management page's hero toolbar. */
export function placeManagementActions(pageId: PageId): void {
  const actions = byId(managementActionsId);
  const toolbar = byId(pageId)?.querySelector('.page-hero .actions');
  if (actions === null || toolbar === null || toolbar === undefined) return;
  if (toolbar.firstElementChild !== actions) toolbar.prepend(actions);
}

function subtabsOf(page: PageEntry): readonly PageSubtab[] {
  return 'subtabs' in page.tab ? page.tab.subtabs : [];
}

function setSubnavOpen(page: PageEntry, open: boolean): void {
  if (subtabsOf(page).length === 0) return;
  requireById(subnavId(page)).hidden = !open;
  requireById(page.tab.id).setAttribute('aria-expanded', String(open));
}

function subnavId(page: PageEntry): string {
  return 'subnavId' in page.tab ? page.tab.subnavId : `${page.tab.id}Subnav`;
}

function subnavLabel(page: PageEntry): string {
  return 'subnavLabel' in page.tab ? page.tab.subnavLabel : page.tab.label;
}

type PageListener = (pageId: PageId, reportView: ReportView) => void;

const pageListeners = new Set<PageListener>();

/** Called after every page change, with the page now shown. */
export function onSectionShown(listener: PageListener): void {
  pageListeners.add(listener);
}

/** The one way the visible page changes. */
export function showSection(pageId: PageId, reportView: ReportView = 'monthly'): void {
  setCurrentPage(pageId);
  const shown = pageDefinition(pageId);
  const group = shown?.group ?? 'management';

  for (const page of framePages()) requireById(page.id).hidden = page.id !== pageId;
  for (const [groupId, definition] of Object.entries(pageGroups)) {
    requireById(definition.workspaceId).hidden = groupId !== group;
  }

  const management = group === 'management';
  const actions = byId(managementActionsId);
  if (actions !== null) {
    actions.hidden = !management;
    if (management) placeManagementActions(pageId);
  }

  let view: ReportView = 'monthly';
  for (const page of framePages()) {
    requireById(page.tab.id).setAttribute('aria-selected', String(page.id === pageId));
    const subtabs = subtabsOf(page);
    if (subtabs.length === 0) continue;
    const current = page.id === pageId;
    setSubnavOpen(page, current);
    const chosen = subtabs.find((subtab) => subtab.view === reportView) ?? subtabs[0];
    if (current && chosen !== undefined) view = chosen.view;
    for (const subtab of subtabs) {
      const selected = current && subtab === chosen;
      requireById(subtab.id).setAttribute('aria-selected', String(selected));
      if (current) requireById(subtab.viewId).hidden = !selected;
    }
  }

  window.scrollTo(0, 0);
  for (const listener of pageListeners) listener(pageId, view);
}

function tabMarkup(page: PageEntry, selected: boolean): string {
  const subtabs = subtabsOf(page);
  const opens = subtabs.length > 0;
  return `<button id="${escapeHtml(page.tab.id)}" class="nav-tab${opens ? ' has-subnav' : ''}" type="button" role="tab" aria-selected="${String(selected)}"${opens ? ' aria-expanded="false"' : ''} aria-controls="${escapeHtml(page.id)}"><span class="nav-tab-icon">${page.tab.icon}</span><span class="nav-tab-label">${escapeHtml(page.tab.label)}</span>${opens ? '<span class="nav-tab-chevron" aria-hidden="true">▾</span>' : ''}</button>`;
}

function subnavMarkup(page: PageEntry): string {
  const subtabs = subtabsOf(page);
  if (subtabs.length === 0) return '';
  const buttons = subtabs
    .map(
      (subtab) =>
        `<button id="${escapeHtml(subtab.id)}" class="report-subtab" type="button" role="tab" aria-selected="false" aria-controls="${escapeHtml(subtab.viewId)}">${escapeHtml(subtab.label)}</button>`,
    )
    .join('');
  return `<div id="${escapeHtml(subnavId(page))}" class="report-subnav" role="tablist" aria-label="${escapeHtml(subnavLabel(page))}" hidden>${buttons}</div>`;
}

/**
 * Builds each page's tab in its group's menu and its empty section in its group's workspace,
 * ready for the page's markup.
 */
export function buildPageFrame(pages: readonly PageEntry[]): void {
  setPages(pages);
  for (const [groupId, group] of Object.entries(pageGroups)) {
    const members = pages.filter((page) => page.group === groupId);
    requireById(group.navItemsId).innerHTML = members
      .map((page) => tabMarkup(page, page === pages[0]) + subnavMarkup(page))
      .join('');
    requireById(group.workspaceId).append(
      ...members.map((page) => {
        const section = document.createElement('section');
        section.id = page.id;
        section.className = 'page';
        section.setAttribute('role', 'tabpanel');
        section.setAttribute('aria-labelledby', page.tab.id);
        section.hidden = page !== pages[0];
        return section;
      }),
    );
  }
}

function wireFoldButton(toggleId: string, itemsId: string): void {
  const toggle = requireById(toggleId);
  const items = requireById(itemsId);
  toggle.addEventListener('click', () => {
    items.hidden = !items.hidden;
    toggle.setAttribute('aria-expanded', String(!items.hidden));
  });
}

/** Tabs, a tab with views and its second row, and the fold buttons of the groups. */
export function wireSideNavigation(): void {
  for (const page of framePages()) {
    const tab = requireById(page.tab.id);
    const subtabs = subtabsOf(page);
    if (subtabs.length === 0) {
      tab.addEventListener('click', () => {
        const target = tab.getAttribute('aria-controls') ?? '';
        if (isPageId(target)) showSection(target);
      });
      continue;
    }
    tab.addEventListener('click', () => {
      if (tab.getAttribute('aria-expanded') === 'true') {
        // Folding the second row leaves whichever view is on screen.
        setSubnavOpen(page, false);
      } else {
        showSection(page.id, subtabs[0]?.view);
      }
    });
    for (const subtab of subtabs) {
      requireById(subtab.id).addEventListener('click', () => {
        showSection(page.id, subtab.view);
      });
    }
  }

  wireFoldButton('managementNavToggle', 'managementNavItems');
  wireFoldButton('trackingNavToggle', 'trackingNavItems');
}
