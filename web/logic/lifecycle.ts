// Work the page must finish before its window closes: the host asks for it
// through `window.verimoraBeforeClose` and waits (a few seconds at most).

type CloseTask = () => Promise<void>;

const closeTasks: CloseTask[] = [];

declare global {
  interface Window {
    verimoraBeforeClose?: () => Promise<void>;
  }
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
  const runAll = (): void => {
    void window.verimoraBeforeClose?.();
  };
  window.addEventListener('pagehide', runAll);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') runAll();
  });
}
