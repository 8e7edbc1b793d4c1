/**
 * The shared server as the top bar and the records views follow it: on a computer whose records
 * live on a shared server, the host is asked every second how often the server's data changed
 * (it hears every computer's saves as they happen) and whether the server can be reached. A change
 * reads the shown records again; a server out of reach is named in the top bar until it is back.
 * Shifts saved on this computer while the server was away are sent from here once it is back.
 * On a computer of its own nothing is asked after the first answer.
 */
import { command, currentHost } from '../host/bridge';
import type { StorageChanges } from '../host/commands';
import { byId } from '../dom';

const everyMs = 1000;

function waitingText(waiting: number): string {
  return waiting === 0 ? '' : ` · ${waiting} vardiya gönderilmeyi bekliyor`;
}

function showReach(changes: StorageChanges): void {
  const status = byId('sharedServerStatus');
  if (status === null) return;
  const waiting = changes.waiting ?? 0;
  status.hidden = changes.online && waiting === 0;
  if (!changes.online) {
    status.textContent = `Sunucuya ulaşılamıyor${changes.problem === undefined || changes.problem === '' ? '' : `: ${changes.problem}`}${waitingText(waiting)}`;
  } else if (waiting > 0) {
    status.textContent = `Sunucuya gönderiliyor${waitingText(waiting)}`;
  }
}

/** Calls `changed` whenever another computer's change reaches the shared server. */
export async function followSharedServer(changed: () => void): Promise<void> {
  const host = currentHost();
  if (host === null) return;
  const first = await command(host, 'storage_changes').catch(() => null);
  if (first?.shared !== true) return;
  showReach(first);
  let seen = first.changes;
  const ask = async (): Promise<void> => {
    let now = await command(host, 'storage_changes').catch(() => null);
    // Shifts kept here while the server was away go as soon as it is back, oldest first.
    if (now?.online === true && (now.waiting ?? 0) > 0) {
      const sent = await command(host, 'records_send_waiting').catch(() => null);
      if (sent !== null) {
        now = { ...now, waiting: sent.waiting };
        if (sent.sent > 0) changed();
      }
    }
    if (now !== null) {
      showReach(now);
      if (now.changes !== seen) {
        seen = now.changes;
        changed();
      }
    }
    window.setTimeout(() => void ask(), everyMs);
  };
  window.setTimeout(() => void ask(), everyMs);
}
