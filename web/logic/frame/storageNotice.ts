import { byId, requireById } from '../dom';
import { hostStoreStatus } from '../store';

/** Tells the user when the host had to set a damaged database aside at start. */
export async function showStorageNotice(): Promise<void> {
  const status = await hostStoreStatus();
  if (!status?.recovered) return;
  const notice = requireById('storageNotice');
  requireById('storageNoticeText').textContent =
    `Veri dosyası açılamadı${status.reason ? ` (${status.reason})` : ''}. ` +
    `Dosya silinmedi, “${status.setAsidePath}” adıyla kenara alındı ve yeni, boş bir veri dosyası açıldı. ` +
    'Önceki değerlerinize yedek dosyanızdan dönebilirsiniz.';
  notice.hidden = false;
  byId('storageNoticeCloseBtn')?.addEventListener('click', () => {
    notice.hidden = true;
  });
}
