import { hasHost, invoke } from './host';
import { runStartup } from './frame/startup';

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

async function start(): Promise<void> {
  await runStartup();
  await reportReady();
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
