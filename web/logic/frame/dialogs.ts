import { isTabKey, keepTabInside, requireById } from '../dom';

// The header dialogs: trigger, overlay and close button of each.
const headerDialogs = [
  { triggerId: 'brandAboutBtn', overlayId: 'aboutOverlay', closeId: 'aboutCloseBtn' },
  { triggerId: 'accountBtn', overlayId: 'accountOverlay', closeId: 'accountCloseBtn' },
  { triggerId: 'headerSettingsBtn', overlayId: 'settingsOverlay', closeId: 'settingsCloseBtn' },
] as const;

type OverlayId = (typeof headerDialogs)[number]['overlayId'];

// Where focus goes back to when a dialog closes: the control that opened it.
const returnFocus = new Map<string, HTMLElement>();

interface DialogHooks {
  /** Runs before the dialog shows, so it opens on fresh content. */
  beforeOpen?: () => void;
  /** Asked before an ordinary close; false keeps the dialog open (it may ask the user first). */
  mayClose?: () => boolean;
  /** Runs as the dialog starts to close, before any fade. */
  onClose?: () => void;
  /** Runs once the dialog is hidden, before focus goes back. */
  afterClose?: () => void;
  /** The open look comes one frame after showing, so a fade-in runs from its start. */
  fadeIn?: boolean;
  /** How long a closing dialog stays drawn while it fades; until then it does not open again. */
  fadeOutMs?: number;
}

const hooks = new Map<string, DialogHooks>();
// Open dialogs, and those still fading out, by overlay id.
const openOverlays = new Map<string, HTMLElement>();
const fading = new Map<string, number>();
// What Escape and a click on the backdrop do, by overlay id.
const dismissals = new Map<string, () => void>();

/** Lets the owner of a dialog prepare it on opening, hold it open on closing and time its fades. */
export function setDialogHooks(overlayId: string, dialogHooks: DialogHooks): void {
  hooks.set(overlayId, dialogHooks);
}

// Elements taken out of the Tab order (tabindex -1, such as a form's trap field) stay out.
const focusableSelector = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]',
]
  .map((part) => `${part}:not([tabindex="-1"])`)
  .join(', ');

export function isDialogOpen(overlayId: string): boolean {
  return openOverlays.has(overlayId);
}

/**
 * Shows an overlay, locks the page behind it and puts focus on `focus` (its close button or
 * first choice, or that element's id). A dialog still fading out stays closed.
 */
export function openDialog(
  overlayId: string,
  focus: string | HTMLElement,
  opener?: HTMLElement | null,
): void {
  if (fading.has(overlayId)) return;
  const overlay = requireById(overlayId);
  const from =
    opener ?? (document.activeElement instanceof HTMLElement ? document.activeElement : null);
  if (from !== null && !overlay.contains(from)) returnFocus.set(overlayId, from);
  const dialogHooks = hooks.get(overlayId);
  dialogHooks?.beforeOpen?.();
  overlay.hidden = false;
  openOverlays.set(overlayId, overlay);
  if (dialogHooks?.fadeIn === true) {
    requestAnimationFrame(() => {
      if (openOverlays.has(overlayId) && !fading.has(overlayId)) overlay.classList.add('open');
    });
  } else {
    overlay.classList.add('open');
  }
  document.body.classList.add('modal-open');
  (typeof focus === 'string' ? requireById(focus) : focus).focus();
}

/**
 * Hides an overlay; focus returns to what opened it when that is still on screen.
 * `force` skips the owner's close check, for a close the user has already confirmed;
 * `immediate` skips the fade-out.
 */
export function closeDialog(
  overlayId: string,
  options: { restoreFocus?: boolean; force?: boolean; immediate?: boolean } = {},
): void {
  const overlay = openOverlays.get(overlayId);
  if (overlay === undefined || fading.has(overlayId)) return;
  const dialogHooks = hooks.get(overlayId);
  if (options.force !== true && dialogHooks?.mayClose?.() === false) return;
  overlay.classList.remove('open');
  dialogHooks?.onClose?.();
  const finish = (): void => {
    fading.delete(overlayId);
    openOverlays.delete(overlayId);
    overlay.hidden = true;
    if (openOverlays.size === 0) document.body.classList.remove('modal-open');
    dialogHooks?.afterClose?.();
    const target = returnFocus.get(overlayId);
    returnFocus.delete(overlayId);
    if (
      options.restoreFocus !== false &&
      target !== undefined &&
      target.isConnected &&
      target.offsetParent !== null
    ) {
      target.focus();
    }
  };
  const fadeOutMs = options.immediate === true ? 0 : (dialogHooks?.fadeOutMs ?? 0);
  if (fadeOutMs > 0) fading.set(overlayId, window.setTimeout(finish, fadeOutMs));
  else finish();
}

/** The control that opened a dialog, which gets the focus back when it closes. */
export function dialogOpener(overlayId: string): HTMLElement | undefined {
  return returnFocus.get(overlayId);
}

/**
 * A click on the backdrop, or Escape while `overlayId` is the dialog on top, calls `dismiss`.
 * Escape goes no further, so the dialog underneath and the page's Escape rule stay as they are.
 */
export function onDismiss(overlayId: string, dismiss: () => void): void {
  const overlay = requireById(overlayId);
  dismissals.set(overlayId, dismiss);
  overlay.addEventListener('click', (event) => {
    if (event.target === overlay) dismiss();
  });
}

export function closeHeaderDialogs(): void {
  for (const dialog of headerDialogs) closeDialog(dialog.overlayId);
}

// The open dialog drawn on top: the highest stacking level, the later one on a tie.
function topOverlay(): [string, HTMLElement] | null {
  let top: [string, HTMLElement] | null = null;
  let topLevel = Number.NEGATIVE_INFINITY;
  for (const [overlayId, overlay] of openOverlays) {
    if (fading.has(overlayId)) continue;
    const level = Number.parseInt(getComputedStyle(overlay).zIndex, 10) || 0;
    if (level >= topLevel) {
      top = [overlayId, overlay];
      topLevel = level;
    }
  }
  return top;
}

// Tab and Shift+Tab stay inside the dialog box on top; Escape dismisses it, wherever the focus is.
function keepKeysInTopDialog(event: KeyboardEvent): void {
  const top = topOverlay();
  if (top === null) return;
  const [overlayId, overlay] = top;
  if (event.key === 'Escape') {
    const dismiss = dismissals.get(overlayId);
    if (dismiss === undefined || event.defaultPrevented) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    dismiss();
    return;
  }
  if (!isTabKey(event)) return;
  const focusable = [...overlay.querySelectorAll<HTMLElement>(focusableSelector)].filter(
    (element) => element.offsetParent !== null,
  );
  keepTabInside(event, overlay, focusable);
}

/** Triggers, close buttons, clicks on the backdrop and the two buttons that act across dialogs. */
export function wireHeaderDialogs(): void {
  for (const dialog of headerDialogs) {
    const overlay = requireById(dialog.overlayId);
    requireById(dialog.triggerId).addEventListener('click', (event) => {
      openDialog(dialog.overlayId, dialog.closeId, event.currentTarget as HTMLElement);
    });
    requireById(dialog.closeId).addEventListener('click', () => {
      closeDialog(dialog.overlayId);
    });
    // Escape is the frame's: it closes every header dialog and the panels at once.
    overlay.addEventListener('click', (event) => {
      if (event.target === overlay) closeDialog(dialog.overlayId);
    });
  }

  requireById('settingsCancelBtn').addEventListener('click', () => {
    closeDialog('settingsOverlay');
  });
  requireById('settingsBtn').addEventListener('click', () => {
    // The settings dialog hands focus back to whatever opened the account dialog.
    const opener = returnFocus.get('accountOverlay') ?? requireById('accountBtn');
    closeDialog('accountOverlay', { restoreFocus: false });
    openDialog('settingsOverlay' satisfies OverlayId, 'settingsCloseBtn', opener);
  });

  document.addEventListener('keydown', keepKeysInTopDialog);
}
