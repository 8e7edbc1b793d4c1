import { byId, requireById } from '../dom';
import {
  isManagementSection,
  isSectionId,
  pages,
  setCurrentSection,
  type ReportView,
  type SectionId,
} from './sections';

const managementActionsId = 'managementHeaderActions';

/** Puts the standards actions at the start of a management page's hero toolbar. */
export function placeManagementActions(sectionId: SectionId): void {
  const actions = byId(managementActionsId);
  const toolbar = byId(sectionId)?.querySelector('.page-hero .actions');
  if (actions === null || toolbar === null || toolbar === undefined) return;
  if (toolbar.firstElementChild !== actions) toolbar.prepend(actions);
}

function setReportSubnavOpen(open: boolean): void {
  requireById('trackingReportSubnav').hidden = !open;
  requireById('trackingMonthlyTab').setAttribute('aria-expanded', String(open));
}

type SectionListener = (sectionId: SectionId, reportView: ReportView) => void;

const sectionListeners = new Set<SectionListener>();

/** Called after every page change, with the page now shown. */
export function onSectionShown(listener: SectionListener): void {
  sectionListeners.add(listener);
}

/** The one way the visible page changes. */
export function showSection(sectionId: SectionId, reportView: ReportView = 'monthly'): void {
  setCurrentSection(sectionId);

  for (const page of pages) requireById(page.sectionId).hidden = page.sectionId !== sectionId;

  const management = isManagementSection(sectionId);
  requireById('managementWorkspace').hidden = !management;
  requireById('trackingWorkspace').hidden = management;

  const actions = byId(managementActionsId);
  if (actions !== null) {
    actions.hidden = !management;
    if (management) placeManagementActions(sectionId);
  }

  const reports = sectionId === 'trackingMonthlyContent';
  if (!reports) {
    setReportSubnavOpen(false);
    requireById('monthlyReportTab').setAttribute('aria-selected', 'false');
    requireById('yearlyReportTab').setAttribute('aria-selected', 'false');
  }

  for (const page of pages) {
    requireById(page.tabId).setAttribute('aria-selected', String(page.sectionId === sectionId));
  }

  if (reports) {
    const yearly = reportView === 'yearly';
    setReportSubnavOpen(true);
    requireById('yearlyReportView').hidden = !yearly;
    requireById('monthlyReportView').hidden = yearly;
    requireById('yearlyReportTab').setAttribute('aria-selected', String(yearly));
    requireById('monthlyReportTab').setAttribute('aria-selected', String(!yearly));
  }

  window.scrollTo(0, 0);
  for (const listener of sectionListeners) listener(sectionId, reports ? reportView : 'monthly');
}

function wireFoldButton(toggleId: string, itemsId: string): void {
  const toggle = requireById(toggleId);
  const items = requireById(itemsId);
  toggle.addEventListener('click', () => {
    items.hidden = !items.hidden;
    toggle.setAttribute('aria-expanded', String(!items.hidden));
  });
}

/** Tabs, the reports tab with its sub-navigation, the report sub-tabs and the fold buttons. */
export function wireSideNavigation(): void {
  for (const tabId of [
    'module1Tab',
    'module2Tab',
    'module3Tab',
    'trackingEntryTab',
    'trackingResultsTab',
  ]) {
    const tab = requireById(tabId);
    tab.addEventListener('click', () => {
      const target = tab.getAttribute('aria-controls') ?? '';
      if (isSectionId(target)) showSection(target);
    });
  }

  const reportsTab = requireById('trackingMonthlyTab');
  reportsTab.addEventListener('click', () => {
    if (reportsTab.getAttribute('aria-expanded') === 'true') {
      // Folding the sub-navigation leaves whichever report is on screen.
      setReportSubnavOpen(false);
    } else {
      showSection('trackingMonthlyContent', 'monthly');
    }
  });
  requireById('monthlyReportTab').addEventListener('click', () => {
    showSection('trackingMonthlyContent', 'monthly');
  });
  requireById('yearlyReportTab').addEventListener('click', () => {
    showSection('trackingMonthlyContent', 'yearly');
  });

  wireFoldButton('managementNavToggle', 'managementNavItems');
  wireFoldButton('trackingNavToggle', 'trackingNavItems');
}
