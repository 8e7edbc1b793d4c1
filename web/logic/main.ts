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

function start(): void {
  runStartup();
  void reportReady();
}

if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', start, { once: true });
} else {
  start();
}
