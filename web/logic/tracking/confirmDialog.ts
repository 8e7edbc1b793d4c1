/** The tracking pages' "Emin misiniz?" dialog, asked as a promise: true for "Onayla". */
import { requireById } from '../dom';
import { closeDialog, onDismiss, openDialog } from '../frame/dialogs';

const overlayId = 'dailyConfirmOverlay';
const itemsId = 'dailyConfirmItems';

/** How a question is put; what is left out reads as the dialog's markup says. */
export interface QuestionWording {
  title?: string;
  /** The button that answers yes. */
  accept?: string;
  /** The button that answers no, which has the focus. */
  cancel?: string;
  /** Lines listed under the description. */
  items?: readonly string[];
}

let settle: ((accepted: boolean) => void) | null = null;
// The markup's own wording, read before any question changes it.
let markupWording: Required<Omit<QuestionWording, 'items'>> | null = null;

function finish(accepted: boolean): void {
  const done = settle;
  settle = null;
  closeDialog(overlayId, { force: true });
  requireById('dailyConfirmAcceptBtn', HTMLButtonElement).disabled = true;
  done?.(accepted);
}

function itemsList(): HTMLUListElement {
  const existing = document.getElementById(itemsId);
  if (existing instanceof HTMLUListElement) return existing;
  const list = document.createElement('ul');
  list.id = itemsId;
  list.className = 'confirm-items';
  list.hidden = true;
  requireById('dailyConfirmDescription').after(list);
  return list;
}

function putWording(wording: QuestionWording): void {
  const title = requireById('dailyConfirmTitle');
  const accept = requireById('dailyConfirmAcceptBtn');
  const cancel = requireById('dailyConfirmCancelBtn');
  markupWording ??= {
    title: title.textContent.trim(),
    accept: accept.textContent.trim(),
    cancel: cancel.textContent.trim(),
  };
  title.textContent = wording.title ?? markupWording.title;
  accept.textContent = wording.accept ?? markupWording.accept;
  cancel.textContent = wording.cancel ?? markupWording.cancel;

  const items = wording.items ?? [];
  const list = itemsList();
  list.replaceChildren(
    ...items.map((text) => {
      const item = document.createElement('li');
      item.textContent = text;
      return item;
    }),
  );
  list.hidden = items.length === 0;
  // The listed lines are part of what the question says.
  const dialog = requireById(overlayId).querySelector('[role="alertdialog"]');
  dialog?.setAttribute(
    'aria-describedby',
    items.length === 0 ? 'dailyConfirmDescription' : `dailyConfirmDescription ${itemsId}`,
  );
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
export function askToConfirm(
  description: string,
  opener?: HTMLElement | null,
  wording: QuestionWording = {},
): Promise<boolean> {
  if (settle !== null) finish(false);
  requireById('dailyConfirmDescription').textContent = description;
  putWording(wording);
  requireById('dailyConfirmAcceptBtn', HTMLButtonElement).disabled = false;
  return new Promise((resolve) => {
    settle = resolve;
    openDialog(overlayId, 'dailyConfirmCancelBtn', opener);
  });
}
