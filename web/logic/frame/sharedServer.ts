/**
 * The shared server as the top bar and the records views follow it: on a computer whose records
 * live on a shared server, the host is asked every second how often the server's data changed
 * (it hears every computer's saves as they happen) and whether the server can be reached. A change
 * reads the shown records again; a server out of reach is named in the top bar until it is back.
 * On a computer of its own nothing is asked after the first answer.
 */
import { command, currentHost } from '../host/bridge';
import type { StorageChanges } from '../host/commands';
import { byId } from '../dom';

const everyMs = 1000;

function showReach(changes: StorageChanges): void {
  const status = byId('sharedServerStatus');
  if (status === null) return;
  status.hidden = changes.online;
  if (!changes.online) {
    status.textContent = `Sunucuya ulaşılamıyor${changes.problem === undefined ? '' : `: ${changes.problem}`}`;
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
    const now = await command(host, 'storage_changes').catch(() => null);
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
