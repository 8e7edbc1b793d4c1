import { APP_VERSION, RIGHTS_NOTICE } from './config';
import { byId, requireById, setTextById } from './dom';
import { hasHost, invoke, openProductPage } from './host';
import { describeBridge, type BridgeOutcome } from './startupStatus';

type CheckState = 'pending' | 'ok' | 'failed' | 'absent';

// Start-up results also go on <html> as data attributes, so tests and the window check can read them.
const pageFlags = document.documentElement.dataset;

function showCheck(id: string, state: CheckState, text: string): void {
  const item = byId(id);
  if (item === null) return;
  item.dataset.state = state;
  item.textContent = text;
}

function styleSheetApplied(): boolean {
  const marker = getComputedStyle(document.documentElement).getPropertyValue(
    '--verimora-style-sheet',
  );
  return marker.trim() === 'loaded';
}

function whenDocumentLoaded(): Promise<void> {
  if (document.readyState === 'complete') return Promise.resolve();
  return new Promise((resolve) => {
    window.addEventListener(
      'load',
      () => {
        resolve();
      },
      { once: true },
    );
  });
}

async function checkStyleSheet(): Promise<void> {
  if (!styleSheetApplied()) await whenDocumentLoaded();
  const applied = styleSheetApplied();
  pageFlags.styleLoaded = String(applied);
  showCheck(
    'styleCheck',
    applied ? 'ok' : 'failed',
    applied ? 'Stil dosyası yüklendi' : 'Stil dosyası yüklenemedi',
  );
}

async function checkLogo(): Promise<void> {
  const logo = requireById('brandLogo', HTMLImageElement);
  const decoded = await logo.decode().then(
    () => logo.naturalWidth > 0,
    () => false,
  );
  pageFlags.imageLoaded = String(decoded);
  showCheck('logoCheck', decoded ? 'ok' : 'failed', decoded ? 'Logo yüklendi' : 'Logo yüklenemedi');
}

async function askBridge(): Promise<void> {
  let outcome: BridgeOutcome;
  if (!hasHost()) {
    outcome = { kind: 'absent' };
  } else {
    try {
      outcome = { kind: 'answered', result: await invoke<unknown>('app_info') };
    } catch (failure) {
      outcome = { kind: 'failed', message: failure instanceof Error ? failure.message : '' };
    }
  }
  const { state, result } = describeBridge(outcome);
  pageFlags.bridge = result;
  showCheck('bridgeCheck', state, `Masaüstü köprüsü: ${result}`);
}

function wireProductPageButton(): void {
  const button = requireById('productPageBtn', HTMLButtonElement);
  const statusLine = requireById('productPageStatus');
  button.addEventListener('click', () => {
    void openProductPage(button, statusLine);
  });
}

async function start(): Promise<void> {
  pageFlags.scriptRan = 'true';
  showCheck('scriptCheck', 'ok', 'Sayfa betiği çalışıyor');
  setTextById('rightsNotice', RIGHTS_NOTICE);
  for (const element of document.querySelectorAll<HTMLElement>('[data-app-version]')) {
    element.textContent = `Sürüm ${APP_VERSION}`;
  }
  wireProductPageButton();

  await Promise.all([checkStyleSheet(), checkLogo(), askBridge()]);

  pageFlags.startupDone = 'true';
  if (hasHost()) {
    // The host only learns that the page is drawn; a refusal changes nothing for the user.
    await invoke('page_ready').then(
      () => {
        pageFlags.pageReady = 'true';
      },
      () => undefined,
    );
  }
}

void start();
