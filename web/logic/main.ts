import { hasHost, invoke } from './host/bridge';
import { forgetSavedRecords, runStartup } from './app/root';
import { showReloadNotice } from './frame/reloadNotice';
import { showRestoredNotice } from './settings/backupPanel';
import { checkWholeStore } from './frame/storageNotice';

// Start-up results go on <html> as data attributes, for tests and the window check.
const pageFlags = document.documentElement.dataset;

async function reportReady(): Promise<void> {
  pageFlags.startupDone = 'true';
  if (!hasHost()) return;
  // The host only learns that the page is drawn; a refusal changes nothing for the user.
  await invoke('page_ready').then(
    () => {
      pageFlags.pageReady = 'true';
    },
    () => undefined,
  );
}

/** Resolves once the start-up splash has left the page, which is after the page's first frames. */
function splashGone(): Promise<void> {
  const splash = document.getElementById('appSplash');
  const parent = splash?.parentNode;
  if (!splash || !parent) return Promise.resolve();
  return new Promise((resolve) => {
    const observer = new MutationObserver(() => {
      if (splash.isConnected) return;
      observer.disconnect();
      resolve();
    });
    observer.observe(parent, { childList: true });
  });
}

/**
 * Resolves once the browser has had a frame to paint what is parsed so far, the splash above all:
 * building the pages takes long enough that, done first, the window would stay dark until it ends.
 * A page that gets no frames (a hidden window) goes on after a short wait.
 */
function afterFirstFrame(): Promise<void> {
  return new Promise((resolve) => {
    const fallback = setTimeout(resolve, 200);
    requestAnimationFrame(() => {
      // A task queued from the frame callback runs after that frame has been painted.
      setTimeout(() => {
        clearTimeout(fallback);
        resolve();
      }, 0);
    });
  });
}

async function start(): Promise<void> {
  await afterFirstFrame();
  document.documentElement.classList.remove('page-starting');
  await runStartup();
  showReloadNotice();
  showRestoredNotice();
  await reportReady();
  // On years of records the check reads tens of megabytes: it waits until the page is up and
  // drawn, so it never competes with the start.
  await splashGone();
  await checkWholeStore(forgetSavedRecords);
}

if (document.readyState === 'loading') {
  document.addEventListener(
    'DOMContentLoaded',
    () => {
      void start();
    },
    { once: true },
  );
} else {
  void start();
}
