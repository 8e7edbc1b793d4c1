import { showPageNotice } from './storageNotice';

// Set by the desktop window when it had to load the page again.
const reloadedMark = '#yeniden-yuklendi';

const reloadNoticeText =
  'Sayfa beklenmedik şekilde kapandı ve yeniden yüklendi. Saklanan değerleriniz geri getirildi; ' +
  'son girdiğiniz değerleri kontrol edin.';

/** Tells the user when the window loaded the page again because its web process ended. */
export function showReloadNotice(): void {
  if (location.hash !== reloadedMark) return;
  // A later reload by the user is not a crash: the mark goes once it has been read.
  history.replaceState(null, '', `${location.pathname}${location.search}`);
  showPageNotice(reloadNoticeText);
}
