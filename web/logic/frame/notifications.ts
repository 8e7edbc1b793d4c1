import { byId, requireById } from '../dom';

function setPanelOpen(open: boolean): void {
  requireById('notificationPanel').hidden = !open;
  requireById('notificationBtn').setAttribute('aria-expanded', String(open));
}

export function hideNotificationPanel(): void {
  if (byId('notificationPanel') !== null) setPanelOpen(false);
}

// Where this session's backup of the current data went; while there is one, the bell is green.
let backupWhere: string | null = null;

/** Marks the bell green with the backup written to `where`; null takes the mark back. */
export function setBackupNotice(where: string | null): void {
  backupWhere = where;
  byId('notificationBtn')?.classList.toggle('backup-success', where !== null);
}

function backupItem(where: string): HTMLElement {
  const item = document.createElement('div');
  item.className = 'notification-item info';
  const icon = document.createElement('span');
  icon.className = 'notification-icon';
  icon.setAttribute('aria-hidden', 'true');
  icon.textContent = '✓';
  const body = document.createElement('div');
  const title = document.createElement('strong');
  title.className = 'notification-title';
  title.textContent = 'Yedek alındı';
  const text = document.createElement('p');
  text.className = 'notification-text';
  text.textContent = `Bu oturumda verilerinizin yedeği kaydedildi: ${where}`;
  body.append(title, text);
  item.append(icon, body);
  return item;
}

// The green bell always has something to show: the backup that made it green.
function fillNotificationList(): void {
  const list = requireById('notificationList');
  if (backupWhere !== null) {
    list.replaceChildren(backupItem(backupWhere));
    return;
  }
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
