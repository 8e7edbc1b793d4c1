// Work the page must finish before its window closes: the host asks for it
// through `window.verimoraBeforeClose` and waits (a few seconds at most).

type CloseTask = () => Promise<void>;

const closeTasks: CloseTask[] = [];

declare global {
  interface Window {
    /** Runs every close task; the host calls it once every key the window took has come. */
    verimoraBeforeClose?: () => Promise<void>;
  }
}

// The host sends a mark behind the keys WebKit still holds back for the page: a key press no
// keyboard sends, with no key name and no key position. Left unhandled, it goes back to the host,
// which so learns that the page has had every key before it.
function isInputMark(event: KeyboardEvent): boolean {
  return event.key === 'Unidentified' && event.code === 'Unidentified';
}

/** Runs every close task now, as the window's close would. */
export async function runCloseTasks(): Promise<void> {
  await Promise.allSettled(closeTasks.map((run) => run()));
}

/**
 * Drops every close task: what the page still holds is older than what storage now has (a
 * restore), so leaving the page must write nothing over it.
 */
export function dropCloseTasks(): void {
  closeTasks.length = 0;
}

/** Runs `task` before the window closes, and when the page is hidden or left. */
export function onBeforeClose(task: CloseTask): void {
  closeTasks.push(task);
  if (window.verimoraBeforeClose !== undefined) return;
  window.verimoraBeforeClose = runCloseTasks;
  // Taken before any handler of the page sees it (and perhaps handles it), and it types nothing.
  window.addEventListener(
    'keydown',
    (event) => {
      if (isInputMark(event)) event.stopImmediatePropagation();
    },
    { capture: true },
  );
  const runAll = (): void => {
    void window.verimoraBeforeClose?.();
  };
  window.addEventListener('pagehide', runAll);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') runAll();
  });
}
