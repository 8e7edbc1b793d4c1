import { byId, isTabKey, keepTabInside, requireById } from '../dom';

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
}

const hooks = new Map<string, DialogHooks>();

/** Lets the owner of a header dialog prepare it on opening and hold it open on closing. */
export function setDialogHooks(overlayId: string, dialogHooks: DialogHooks): void {
  hooks.set(overlayId, dialogHooks);
}

const focusableSelector =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

function anyOverlayOpen(): boolean {
  return document.querySelector('.settings-overlay.open') !== null;
}

export function isDialogOpen(overlayId: string): boolean {
  return byId(overlayId)?.classList.contains('open') ?? false;
}

/** Shows an overlay, locks the page behind it and puts focus on its close button. */
export function openDialog(overlayId: string, closeId: string, opener?: HTMLElement | null): void {
  const overlay = requireById(overlayId);
  const from =
    opener ?? (document.activeElement instanceof HTMLElement ? document.activeElement : null);
  if (from !== null && !overlay.contains(from)) returnFocus.set(overlayId, from);
  hooks.get(overlayId)?.beforeOpen?.();
  overlay.hidden = false;
  overlay.classList.add('open');
  document.body.classList.add('modal-open');
  requireById(closeId).focus();
}

/**
 * Hides an overlay; focus returns to what opened it when that is still on screen.
 * `force` skips the owner's close check, for a close the user has already confirmed.
 */
export function closeDialog(
  overlayId: string,
  options: { restoreFocus?: boolean; force?: boolean } = {},
): void {
  const overlay = byId(overlayId);
  if (!overlay?.classList.contains('open')) return;
  if (options.force !== true && hooks.get(overlayId)?.mayClose?.() === false) return;
  overlay.classList.remove('open');
  overlay.hidden = true;
  if (!anyOverlayOpen()) document.body.classList.remove('modal-open');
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
}

/**
 * A click on the backdrop or Escape inside `overlayId` calls `dismiss`. Escape
 * goes no further, so the dialog underneath and the page's Escape rule stay as they are.
 */
export function onDismiss(overlayId: string, dismiss: () => void): void {
  const overlay = requireById(overlayId);
  overlay.addEventListener('click', (event) => {
    if (event.target === overlay) dismiss();
  });
  overlay.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    event.stopPropagation();
    dismiss();
  });
}

export function closeHeaderDialogs(): void {
  for (const dialog of headerDialogs) closeDialog(dialog.overlayId);
}

// The open overlay drawn on top: the highest stacking level, the later one on a tie.
function topOverlay(): HTMLElement | null {
  let top: HTMLElement | null = null;
  let topLevel = Number.NEGATIVE_INFINITY;
  for (const overlay of document.querySelectorAll<HTMLElement>('.settings-overlay.open')) {
    const level = Number.parseInt(getComputedStyle(overlay).zIndex, 10) || 0;
    if (level >= topLevel) {
      top = overlay;
      topLevel = level;
    }
  }
  return top;
}

// Tab and Shift+Tab stay inside the dialog box on top.
function trapFocus(event: KeyboardEvent): void {
  if (!isTabKey(event)) return;
  const overlay = topOverlay();
  if (overlay === null) return;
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

  document.addEventListener('keydown', trapFocus);
}
