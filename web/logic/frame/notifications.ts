import { byId, requireById } from '../dom';

function setPanelOpen(open: boolean): void {
  requireById('notificationPanel').hidden = !open;
  requireById('notificationBtn').setAttribute('aria-expanded', String(open));
}

export function hideNotificationPanel(): void {
  if (byId('notificationPanel') !== null) setPanelOpen(false);
}

function fillNotificationList(): void {
  const list = requireById('notificationList');
  const empty = document.createElement('div');
  empty.className = 'notification-empty';
  empty.textContent = 'Bildiriminiz bulunmuyor.';
  list.replaceChildren(empty);
}

/** The bell shows and hides the panel, filling the list anew each time. */
export function wireNotificationBell(): void {
  const panel = requireById('notificationPanel');
  requireById('notificationBtn').addEventListener('click', () => {
    fillNotificationList();
    setPanelOpen(panel.hidden !== false);
  });
  requireById('notificationPanelCloseBtn').addEventListener('click', () => {
    setPanelOpen(false);
  });
}
