import { wireAboutAndFeedback } from '../about';
import { APP_VERSION, RIGHTS_NOTICE } from '../config';
import { byId, requireById, setTextById } from '../dom';
import { startCostingPages } from '../costing/costingPages';
import { installUserGuide } from '../guide';
import { startTrackingPages, wireTrackingPages } from '../tracking/trackingPages';
import { closeHeaderDialogs, wireHeaderDialogs } from './dialogs';
import { hideNotificationPanel, wireNotificationBell } from './notifications';
import { closePopovers } from './popover';
import {
  onSectionShown,
  placeManagementActions,
  showSection,
  wireSideNavigation,
} from './navigation';
import { pageTemplates } from './pageTemplates';
import { Onboarding } from '../settings/onboarding';
import { SettingsDialog } from '../settings/settingsDialog';
import { BackupPanel } from '../settings/backupPanel';
import { backupChannel } from '../settings/backupChannel';
import { preferenceKeys, readLastSection, startSection } from '../settings/preferences';
import { pageStore } from '../store';
import { showStorageNotice } from './storageNotice';
import { currentHelpTopic } from './sections';

const companyName = 'Örnek İşletme';

const printButtonIds = [
  'printBtn',
  'backlessPrintBtn',
  'projectionPrintBtn',
  'dailyPrintBtn',
  'dailyResultPrintBtn',
  'monthlyResultPrintBtn',
];

declare global {
  interface Window {
    /** Set by the splash when it is part of the page; closes it once start-up is done. */
    vrSplashResolve?: () => void;
  }
}

function mountPageTemplates(): void {
  for (const { sectionId, template } of pageTemplates) {
    const fragment = document.createRange().createContextualFragment(template);
    fragment.querySelector('#managementHeaderActions')?.remove();
    requireById(sectionId).replaceChildren(fragment);
  }
}

function fillVersionLabels(): void {
  for (const label of document.querySelectorAll<HTMLElement>('[data-app-version]')) {
    const prefix = label.getAttribute('data-app-version-prefix') ?? 'Sürüm ';
    label.textContent = `${prefix}${APP_VERSION}`;
  }
}

function fillCompany(): void {
  const mark = companyName.charAt(0);
  setTextById('companyMark', mark);
  setTextById('companyName', companyName);
  setTextById('accountAvatar', mark);
  setTextById('accountCompanyName', companyName);
}

// Escape closes every header dialog and hides the floating panels: the pop-up calendars and
// pickers, the notifications. The user guide and the feedback dialog take Escape before this
// and may stop it.
function wireEscape(): void {
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || event.defaultPrevented) return;
    closeHeaderDialogs();
    closePopovers();
    hideNotificationPanel();
  });
}

function wirePrintButtons(): void {
  for (const id of printButtonIds) {
    byId(id)?.addEventListener('click', () => {
      window.print();
    });
  }
}

/** The frame's start-up, run once the document has been parsed. */
export async function runStartup(): Promise<void> {
  const managementActions = requireById('managementHeaderActions');
  managementActions.remove();

  mountPageTemplates();

  requireById('system1Content').querySelector('.page-hero .actions')?.prepend(managementActions);
  placeManagementActions('system1Content');

  const store = pageStore();
  const onboarding = new Onboarding(store);
  installUserGuide({
    currentTopic: currentHelpTopic,
    openOnboarding: () => {
      onboarding.open();
    },
  });

  wireSideNavigation();
  wireHeaderDialogs();
  const settings = new SettingsDialog(store);
  settings.wire();
  new BackupPanel(backupChannel()).wire();
  onboarding.wire();
  wireAboutAndFeedback();
  wireEscape();
  wireNotificationBell();
  wirePrintButtons();
  wireTrackingPages();
  fillCompany();
  setTextById('aboutRightsNotice', RIGHTS_NOTICE);
  fillVersionLabels();

  // The settings come first so the page is drawn at the chosen size and zoom from the start.
  const [lastSection] = await Promise.all([
    store.get(preferenceKeys.lastSection).catch(() => null),
    settings.load(),
    onboarding.load(),
  ]);

  // The costing pages come before the tracking pages, which take their standards.
  await startCostingPages();
  await showStorageNotice();
  await startTrackingPages();

  const start = startSection(settings.preferences, readLastSection(lastSection));
  showSection(start.sectionId, start.reportView);
  onSectionShown((sectionId, reportView) => {
    void store.put(preferenceKeys.lastSection, { sectionId, reportView }).catch(() => undefined);
  });
  if (onboarding.showsAtStart) onboarding.openAfterSplash();

  window.vrSplashResolve?.();
}
