import { byId, requireById } from '../dom';
import { hostDatabaseStatus, type DatabaseStatus } from '../keptValues';

let shown = false;

function noticeText(status: DatabaseStatus): string {
  if (status.keptDatabase) {
    const what = status.reason || 'Veri dosyasının yanında ona ait olmayan bir dosya bulundu.';
    return `${what} Dosya silinmedi, “${status.setAsidePath}” adıyla kenara alındı; veri dosyanız olduğu gibi açıldı.`;
  }
  // The host's reason is a sentence of its own; inside brackets it loses its full stop.
  const reason = status.reason ? ` (${status.reason.replace(/\.$/, '')})` : '';
  const setAside = `Dosya silinmedi, “${status.setAsidePath}” adıyla kenara alındı`;
  if (status.keptValues) {
    return (
      `Veri dosyasında hasar bulundu${reason}. ${setAside}; ürün değerleriniz yeni bir veri dosyasına taşındı. ` +
      'Üretim kayıtlarınıza yedek dosyanızdan dönebilirsiniz.'
    );
  }
  return (
    `Veri dosyası açılamadı${reason}. ${setAside} ve yeni, boş bir veri dosyası açıldı. ` +
    'Önceki değerlerinize yedek dosyanızdan dönebilirsiniz.'
  );
}

/** Shows `text` in the page's notice band; used for everything the host reports about its own state. */
export function showPageNotice(text: string): void {
  const notice = requireById('storageNotice');
  requireById('storageNoticeText').textContent = text;
  notice.hidden = false;
  const close = byId('storageNoticeCloseBtn');
  if (close !== null) {
    close.onclick = () => {
      notice.hidden = true;
    };
  }
}

function show(status: DatabaseStatus): void {
  if (shown) return;
  shown = true;
  showPageNotice(noticeText(status));
}

/** Tells the user when the host had to set a damaged database aside at start. */
export async function showStorageNotice(): Promise<void> {
  const status = await hostDatabaseStatus();
  if (status?.recovered) show(status);
}

/**
 * Has the host check the rest of its database once the page is up, so a large file never
 * delays the start. Damage found then replaces the file; `onReplaced` lets the pages drop
 * what they read from the old one.
 */
export async function checkWholeStore(onReplaced: () => void): Promise<void> {
  const status = await hostDatabaseStatus(true);
  if (!status?.recovered) return;
  const alreadyKnown = shown;
  show(status);
  if (!alreadyKnown) onReplaced();
}
