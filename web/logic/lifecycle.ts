// Work the page must finish before its window closes: the host asks for it
// through `window.verimoraBeforeClose` and waits (a few seconds at most).

type CloseTask = () => Promise<void>;

const closeTasks: CloseTask[] = [];

declare global {
  interface Window {
    /**
     * Runs every close task; with `afterInputMark`, only once the host's input mark has come, so
     * that every key the window took before the close is in what the tasks keep.
     */
    verimoraBeforeClose?: (afterInputMark?: boolean) => Promise<void>;
  }
}

// The host's call overtakes keys WebKit still holds back for the page; the mark it sends behind
// them does not. It is a key press no keyboard sends: no key name and no key position.
let inputMarked = false;
const markWaiters: (() => void)[] = [];

function isInputMark(event: KeyboardEvent): boolean {
  return event.key === 'Unidentified' && event.code === 'Unidentified';
}

async function closeForHost(afterInputMark?: boolean): Promise<void> {
  if (afterInputMark === true && !inputMarked) {
    await new Promise<void>((resolve) => markWaiters.push(resolve));
  }
  await runCloseTasks();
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
  window.verimoraBeforeClose = closeForHost;
  // Taken before any handler of the page sees it, and it types nothing.
  window.addEventListener(
    'keydown',
    (event) => {
      if (!isInputMark(event)) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      inputMarked = true;
      for (const resolve of markWaiters.splice(0)) resolve();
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
