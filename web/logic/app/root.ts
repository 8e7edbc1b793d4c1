import { wireAboutAndFeedback } from '../about';
import { APP_VERSION, RIGHTS_NOTICE } from '../config';
import { StandardsState } from '../plant/standards';
import { wireStandardsActions } from '../costing/standardsActions';
import { StandardEditWarning } from '../costing/standardWarning';
import { initialCostingStandards } from '../plant/initialStandards';
import { requireById, setTextById } from '../dom';
import { closeHeaderDialogs, wireHeaderDialogs } from '../frame/dialogs';
import { hideNotificationPanel, wireNotificationBell } from '../frame/notifications';
import { closePopovers } from '../frame/popover';
import { printPage, wirePrinting } from '../frame/printing';
import {
  buildPageFrame,
  onSectionShown,
  placeManagementActions,
  showSection,
  wireSideNavigation,
} from '../frame/navigation';
import { currentHelpTopic } from '../frame/sections';
import { followSharedServer } from '../frame/sharedServer';
import { showStorageNotice } from '../frame/storageNotice';
import { installUserGuide } from '../guide';
import { onBeforeClose } from '../lifecycle';
import { BackupPanel } from '../settings/backupPanel';
import { backupChannel } from '../settings/backupChannel';
import { Onboarding } from '../settings/onboarding';
import { preferenceKeys, readLastSection, startSection } from '../settings/preferences';
import { followFirmName } from '../settings/firmName';
import { DataLocationSettings } from '../settings/dataLocation';
import { SettingsDialog } from '../settings/settingsDialog';
import { pageKeptValues } from '../keptValues';
import { wireConfirmDialog } from '../tracking/confirmDialog';
import { RecordBook } from '../records/recordBook';
import { savedShiftSource } from '../records/hostSource';
import { sampleSource } from '../records/sampleSource';
import type { AppContext, MountedPage } from './context';
import { pageList } from './pages';

// The application root: builds the frame from the page list, creates the state the pages share
// and hands each page what it uses.

declare global {
  interface Window {
    /** Set by the splash when it is part of the page; closes it once start-up is done. */
    vrSplashResolve?: () => void;
  }
}

// One book for every tracking page: the sample year and the shifts saved on this device.
let records: RecordBook | null = null;

function recordBook(): RecordBook {
  records ??= new RecordBook(savedShiftSource(), sampleSource);
  return records;
}

/** Reads the saved shifts again everywhere they are shown, after the host replaced its database. */
export function forgetSavedRecords(): void {
  recordBook().reload();
}

function mountTemplates(): void {
  for (const page of pageList) {
    const fragment = document.createRange().createContextualFragment(page.template);
    requireById(page.id).replaceChildren(fragment);
  }
}

function fillVersionLabels(): void {
  for (const label of document.querySelectorAll<HTMLElement>('[data-app-version]')) {
    const prefix = label.getAttribute('data-app-version-prefix') ?? 'Sürüm ';
    label.textContent = `${prefix}${APP_VERSION}`;
  }
}

function fillCompany(): void {
  followFirmName((name) => {
    const mark = (Array.from(name)[0] ?? '').toLocaleUpperCase('tr-TR');
    setTextById('companyMark', mark);
    setTextById('companyName', name);
    setTextById('accountAvatar', mark);
    setTextById('accountCompanyName', name);
  });
}

// Escape closes every header dialog and hides the floating panels: the pop-up calendars and
// pickers, the notifications. A dialog on top takes Escape before this and stops it.
function wireEscape(): void {
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || event.defaultPrevented) return;
    closeHeaderDialogs();
    closePopovers();
    hideNotificationPanel();
  });
}

function wirePrintButtons(): void {
  wirePrinting();
  for (const page of pageList) {
    for (const button of requireById(page.id).querySelectorAll('.print-button')) {
      button.addEventListener('click', () => {
        void printPage();
      });
    }
  }
}

/** The program's start-up, run once the document has been parsed. */
export async function runStartup(): Promise<void> {
  const managementActions = requireById('managementHeaderActions');
  managementActions.remove();

  buildPageFrame(pageList);
  mountTemplates();

  const firstManagementPage = pageList.find((page) => page.group === 'management');
  if (firstManagementPage !== undefined) {
    requireById(firstManagementPage.id)
      .querySelector('.page-hero .actions')
      ?.prepend(managementActions);
    placeManagementActions(firstManagementPage.id);
  }

  const keptValues = pageKeptValues();
  let showRecord: ((date: string, id?: string) => Promise<void>) | null = null;
  const standards = new StandardsState(initialCostingStandards(), keptValues);
  const standardWarning = new StandardEditWarning(keptValues);
  const app: AppContext = {
    keptValues,
    standards,
    standardWarning,
    records: recordBook(),
    showPage: showSection,
    openRecord: (date, id) => {
      void showRecord?.(date, id);
      showSection('trackingResultsContent');
    },
    answerRecordRequests: (show) => {
      showRecord = show;
    },
  };

  const onboarding = new Onboarding(keptValues);
  installUserGuide({
    currentTopic: currentHelpTopic,
    pages: pageList,
    openOnboarding: () => {
      onboarding.open();
    },
  });

  wireSideNavigation();
  wireHeaderDialogs();
  const settings = new SettingsDialog(keptValues, standards, pageList);
  settings.wire();
  const dataLocation = new DataLocationSettings(keptValues);
  dataLocation.wire();
  new BackupPanel(backupChannel()).wire();
  onboarding.wire();
  wireAboutAndFeedback();
  wireEscape();
  wireNotificationBell();
  wireConfirmDialog();
  standardWarning.wire();
  const mounted: MountedPage[] = pageList.map((page) => page.mount(app));
  wireStandardsActions(standards);
  wirePrintButtons();
  fillCompany();
  setTextById('aboutRightsNotice', RIGHTS_NOTICE);
  fillVersionLabels();

  // Whatever is still waiting to be kept goes out before the page goes away.
  onBeforeClose(() => standards.flush());

  // The settings come first so the page is drawn at the chosen size and zoom from the start.
  const [lastSection] = await Promise.all([
    keptValues.get(preferenceKeys.lastSection).catch(() => null),
    settings.load(),
    onboarding.load(),
    dataLocation.load(),
  ]);

  // Until the standards are loaded the pages show the initial values; the pages start on them.
  await Promise.all([standards.load(), standardWarning.load()]);
  await showStorageNotice();
  await Promise.all(mounted.flatMap((page) => (page.start === undefined ? [] : [page.start()])));

  const start = startSection(settings.preferences, readLastSection(lastSection));
  showSection(start.sectionId, start.reportView);
  onSectionShown((sectionId, reportView) => {
    void keptValues
      .put(preferenceKeys.lastSection, { sectionId, reportView })
      .catch(() => undefined);
  });
  if (onboarding.showsAtStart) onboarding.openAfterSplash();
  // Another computer's save on the shared server shows here without a reload.
  void followSharedServer(forgetSavedRecords);

  window.vrSplashResolve?.();
}
