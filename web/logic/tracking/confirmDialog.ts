/** The tracking pages' "Emin misiniz?" dialog, asked as a promise: true for "Onayla". */
import { requireById } from '../dom';
import { closeDialog, onDismiss, openDialog } from '../frame/dialogs';

const overlayId = 'dailyConfirmOverlay';

let settle: ((accepted: boolean) => void) | null = null;

function finish(accepted: boolean): void {
  const done = settle;
  settle = null;
  closeDialog(overlayId, { force: true });
  requireById('dailyConfirmAcceptBtn', HTMLButtonElement).disabled = true;
  done?.(accepted);
}

/** Wires the dialog once; it is moved to the document's end so any page can show it. */
export function wireConfirmDialog(): void {
  const overlay = requireById(overlayId);
  document.body.append(overlay);
  requireById('dailyConfirmAcceptBtn').addEventListener('click', () => {
    finish(true);
  });
  requireById('dailyConfirmCancelBtn').addEventListener('click', () => {
    finish(false);
  });
  onDismiss(overlayId, () => {
    finish(false);
  });
}

/** Asks `description`; a question still open is answered "Vazgeç" first. */
export function askToConfirm(description: string, opener?: HTMLElement | null): Promise<boolean> {
  if (settle !== null) finish(false);
  requireById('dailyConfirmDescription').textContent = description;
  requireById('dailyConfirmAcceptBtn', HTMLButtonElement).disabled = false;
  return new Promise((resolve) => {
    settle = resolve;
    openDialog(overlayId, 'dailyConfirmCancelBtn', opener);
  });
}
