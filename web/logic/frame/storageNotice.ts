import { byId, requireById } from '../dom';
import { hostDatabaseStatus, type DatabaseStatus } from '../keptValues';

const diskFullText =
  'Disk dolu: yer açılana kadar yaptığınız değişiklikler saklanamıyor. Veriler yerinde; ' +
  'yer açıldığında program kaydetmeyi kendisi yeniden dener.';

// How often the page asks again while the disk is full; the host clears the mark once a change is kept.
const diskFullRecheckMs = 2000;

// What the band says about the host's database: the recovery at start, the full disk, or both.
let recoveredText: string | null = null;
let diskFull = false;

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

function ownText(): string {
  return [recoveredText, diskFull ? diskFullText : null].filter((part) => part !== null).join(' ');
}

function show(status: DatabaseStatus): void {
  if (recoveredText !== null) return;
  recoveredText = noticeText(status);
  showPageNotice(ownText());
}

function showDiskFull(): void {
  if (diskFull) return;
  diskFull = true;
  showPageNotice(ownText());
  setTimeout(recheckDiskFull, diskFullRecheckMs);
}

// The page's own writes keep retrying; once one is kept the host no longer reports a full disk.
function recheckDiskFull(): void {
  void hostDatabaseStatus().then((status) => {
    if (status === null || status.diskFull) {
      setTimeout(recheckDiskFull, diskFullRecheckMs);
      return;
    }
    const said = ownText();
    diskFull = false;
    const text = requireById('storageNoticeText');
    // Another notice has taken the band since: it stays.
    if (text.textContent !== said) return;
    if (recoveredText === null) requireById('storageNotice').hidden = true;
    else text.textContent = recoveredText;
  });
}

/**
 * Tells the user when the host had to set a damaged database aside at start, and when a full disk
 * keeps changes from being kept; the latter goes once a change is kept again.
 */
export async function showStorageNotice(): Promise<void> {
  const status = await hostDatabaseStatus();
  if (status?.recovered) show(status);
  if (status?.diskFull) showDiskFull();
}

/**
 * Has the host check the rest of its database once the page is up, so a large file never
 * delays the start. Damage found then replaces the file; `onReplaced` lets the pages drop
 * what they read from the old one.
 */
export async function checkWholeStore(onReplaced: () => void): Promise<void> {
  const status = await hostDatabaseStatus(true);
  if (!status?.recovered) return;
  const alreadyKnown = recoveredText !== null;
  show(status);
  if (!alreadyKnown) onReplaced();
}
