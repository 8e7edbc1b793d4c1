import { byId, keepTabInside, requireById } from '../dom';

// The header dialogs: trigger, overlay and close button of each.
const headerDialogs = [
  { triggerId: 'brandAboutBtn', overlayId: 'aboutOverlay', closeId: 'aboutCloseBtn' },
  { triggerId: 'accountBtn', overlayId: 'accountOverlay', closeId: 'accountCloseBtn' },
  { triggerId: 'headerSettingsBtn', overlayId: 'settingsOverlay', closeId: 'settingsCloseBtn' },
] as const;

type OverlayId = (typeof headerDialogs)[number]['overlayId'];

// Where focus goes back to when a dialog closes: the control that opened it.
const returnFocus = new Map<string, HTMLElement>();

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
  overlay.hidden = false;
  overlay.classList.add('open');
  document.body.classList.add('modal-open');
  requireById(closeId).focus();
}

/** Hides an overlay; focus returns to what opened it when that is still on screen. */
export function closeDialog(overlayId: string, options: { restoreFocus?: boolean } = {}): void {
  const overlay = byId(overlayId);
  if (!overlay?.classList.contains('open')) return;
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

export function closeHeaderDialogs(): void {
  for (const dialog of headerDialogs) closeDialog(dialog.overlayId);
}

// Tab and Shift+Tab stay inside the open dialog box.
function trapFocus(event: KeyboardEvent): void {
  if (event.key !== 'Tab') return;
  const overlay = document.querySelector<HTMLElement>('.settings-overlay.open');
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
