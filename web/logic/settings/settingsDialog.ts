import type { PageEntry } from '../app/context';
import type { StandardsState } from '../plant/standards';
import { requireById } from '../dom';
import { closeDialog, onDismiss, openDialog, setDialogHooks } from '../frame/dialogs';
import { Keeper } from '../keeper';
import type { KeptValues } from '../keptValues';
import { cleanFirmName, firmNameMaxLength, setFirmName } from './firmName';
import {
  defaultPreferences,
  fontScaleFactors,
  oneOf,
  preferenceKeys,
  readPreferences,
  samePreferences,
  startModuleOptions,
  uiScaleOptions,
  uiZoomOptions,
  zoomFactors,
  type Preferences,
} from './preferences';

const overlayId = 'settingsOverlay';
const discardOverlayId = 'settingsDiscardOverlay';
const factoryOverlayId = 'factoryConfirmOverlay';

const dirtyText = 'Kaydedilmemiş değişiklikler var.';
const savedText = 'Ayarlar kaydedildi.';
const notKeptText =
  'Ayarlar uygulandı ancak saklanamadı; program yeniden açıldığında önceki ayarlar geçerli olur.';
const factoryDoneText = "Ürün Yönetimi'ndeki değerler fabrika ayarlarına döndü.";
const factoryFailedText = 'Değerler fabrika ayarlarına döndü ancak saklanamadı.';

let pageZoom = 1;
let followingWindow = false;

// Inside a zoomed body one engine scales 100vh with the zoom and another does
// not; a height in pixels taken from the window means the same to both.
function setViewHeight(): void {
  const root = document.documentElement;
  if (pageZoom === 1) root.style.removeProperty('--view-height');
  else root.style.setProperty('--view-height', `${window.innerHeight / pageZoom}px`);
}

// Larger text makes the top bar taller than its usual height; the sticky side
// navigation below it follows. offsetHeight is in the zoomed body's own pixels.
function followWindowAndTopBar(): void {
  if (followingWindow) return;
  followingWindow = true;
  window.addEventListener('resize', setViewHeight);
  const bar = document.querySelector<HTMLElement>('.top');
  if (bar === null || typeof ResizeObserver === 'undefined') return;
  new ResizeObserver(() => {
    document.documentElement.style.setProperty('--top-bar-offset', `${bar.offsetHeight}px`);
  }).observe(bar);
}

/** Puts the font size and the zoom of `preferences` into force on the page body. */
export function applyPreferences(preferences: Preferences): void {
  const root = document.documentElement;
  const body = document.body;
  body.classList.toggle('font-scale-active', preferences.uiScale !== 'normal');
  // On the root, where the type and size tokens that use it are declared.
  root.style.setProperty('--font-scale', String(fontScaleFactors[preferences.uiScale]));
  pageZoom = zoomFactors[preferences.uiZoom];
  body.style.zoom = pageZoom === 1 ? '' : String(pageZoom);
  setViewHeight();
  followWindowAndTopBar();
  setFirmName(preferences.firmName);
  body.classList.toggle('shows-customer-crew', preferences.showCustomerAndCrew);
}

/** The settings as in force, loaded at start-up; the dialog edits a copy until it is saved. */
export class SettingsDialog {
  private saved: Preferences = { ...defaultPreferences };
  private status: 'none' | 'saved' | 'notKept' = 'none';

  private readonly scale = requireById('uiScaleSelect', HTMLSelectElement);
  private readonly zoom = requireById('uiZoomSelect', HTMLSelectElement);
  private readonly startModule = requireById('startModuleSelect', HTMLSelectElement);
  private readonly firmName = requireById('firmNameInput', HTMLInputElement);
  private readonly customerAndCrew = requireById('showCustomerCrewCheck', HTMLInputElement);
  private readonly saveButton = requireById('settingsSaveBtn', HTMLButtonElement);
  private readonly statusLine = requireById('settingsSaveStatus');
  private readonly keeper: Keeper;

  constructor(
    private readonly keptValues: KeptValues,
    private readonly standards: StandardsState,
    pages: readonly PageEntry[],
  ) {
    // The start-page choices follow the page list, after "the page last used".
    for (const page of pages) {
      if (!('startChoice' in page)) continue;
      this.startModule.add(new Option(page.startChoice.text, page.startChoice.value));
    }
    this.keeper = new Keeper(() => this.keptValues.put(preferenceKeys.settings, { ...this.saved }));
    // Refused settings are retried; once they are kept the notice is no longer true.
    this.keeper.onRecovery(() => {
      if (this.status !== 'notKept') return;
      this.status = 'saved';
      this.refresh();
    });
  }

  get preferences(): Preferences {
    return this.saved;
  }

  /** Reads the kept settings and puts them into force; unreadable settings leave the defaults. */
  async load(): Promise<void> {
    const stored = await this.keptValues.get(preferenceKeys.settings).catch(() => null);
    this.saved = readPreferences(stored);
    applyPreferences(this.saved);
  }

  wire(): void {
    setDialogHooks(overlayId, {
      beforeOpen: () => {
        this.showValues(this.saved);
        this.status = 'none';
        requireById('settingsFactoryStatus').textContent = '';
        this.refresh();
      },
      mayClose: () => {
        if (!this.isDirty) return true;
        openDialog(discardOverlayId, 'settingsKeepEditingBtn');
        return false;
      },
    });
    this.firmName.maxLength = firmNameMaxLength;
    const edited = (): void => {
      this.status = 'none';
      this.refresh();
    };
    for (const select of [this.scale, this.zoom, this.startModule, this.customerAndCrew]) {
      select.addEventListener('change', edited);
    }
    this.firmName.addEventListener('input', edited);
    // Enter in the name box saves, as the dialog's main button would.
    this.firmName.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter' || this.saveButton.disabled) return;
      event.preventDefault();
      void this.save();
    });
    this.saveButton.addEventListener('click', () => {
      void this.save();
    });

    this.wireQuestion(discardOverlayId, 'settingsKeepEditingBtn', 'settingsDiscardBtn', () => {
      this.showValues(this.saved);
      this.refresh();
      closeDialog(overlayId, { force: true });
    });
    requireById('settingsFactoryResetBtn').addEventListener('click', (event) => {
      openDialog(factoryOverlayId, 'factoryCancelBtn', event.currentTarget as HTMLElement);
    });
    this.wireQuestion(factoryOverlayId, 'factoryCancelBtn', 'factoryConfirmBtn', () => {
      void this.factoryReset();
    });
  }

  private edited(): Preferences {
    return {
      uiScale: oneOf(uiScaleOptions, this.scale.value, this.saved.uiScale),
      uiZoom: oneOf(uiZoomOptions, this.zoom.value, this.saved.uiZoom),
      startModule: oneOf(startModuleOptions, this.startModule.value, this.saved.startModule),
      firmName: cleanFirmName(this.firmName.value),
      showCustomerAndCrew: this.customerAndCrew.checked,
    };
  }

  private get isDirty(): boolean {
    return !samePreferences(this.edited(), this.saved);
  }

  private showValues(preferences: Preferences): void {
    this.scale.value = preferences.uiScale;
    this.zoom.value = preferences.uiZoom;
    this.startModule.value = preferences.startModule;
    this.firmName.value = preferences.firmName;
    this.customerAndCrew.checked = preferences.showCustomerAndCrew;
  }

  private refresh(): void {
    const dirty = this.isDirty;
    this.saveButton.disabled = !dirty;
    const text = dirty
      ? dirtyText
      : this.status === 'saved'
        ? savedText
        : this.status === 'notKept'
          ? notKeptText
          : '';
    // Written only when it changes: a rewrite lays the dialog's foot out again on every key.
    if (this.statusLine.textContent !== text) this.statusLine.textContent = text;
    this.statusLine.hidden = text === '';
    this.statusLine.classList.toggle('dirty', dirty || this.status === 'notKept');
  }

  private async save(): Promise<void> {
    const next = this.edited();
    this.saveButton.disabled = true;
    this.saved = next;
    // The box shows the name as it is kept: spaces tidied, an empty box back to the default.
    this.firmName.value = next.firmName;
    applyPreferences(next);
    try {
      await this.keeper.flush();
      this.status = 'saved';
    } catch {
      this.status = 'notKept';
    }
    this.refresh();
  }

  private async factoryReset(): Promise<void> {
    const standards = this.standards;
    const line = requireById('settingsFactoryStatus');
    line.classList.remove('error');
    try {
      await standards.resetToInitial();
      line.textContent = factoryDoneText;
    } catch {
      line.textContent = factoryFailedText;
      line.classList.add('error');
      this.followFactoryRetry(line);
    }
  }

  private followingFactoryRetry = false;

  // The standards keep retrying the refused reset; once it is kept, the line says so.
  private followFactoryRetry(line: HTMLElement): void {
    const standards = this.standards;
    if (this.followingFactoryRetry) return;
    this.followingFactoryRetry = true;
    standards.onWriteRecovered(() => {
      if (line.textContent !== factoryFailedText) return;
      line.textContent = factoryDoneText;
      line.classList.remove('error');
    });
  }

  // A two-button question over the settings: "no", the backdrop and Escape close
  // only the question; "yes" closes it and then acts.
  private wireQuestion(id: string, noId: string, yesId: string, onYes: () => void): void {
    const answerNo = (): void => {
      closeDialog(id);
    };
    requireById(noId).addEventListener('click', answerNo);
    requireById(yesId).addEventListener('click', () => {
      closeDialog(id);
      onYes();
    });
    onDismiss(id, answerNo);
  }
}
