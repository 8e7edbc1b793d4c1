import { downloadFile } from '../download';
import { command, currentHost, type VerimoraHost } from '../host/bridge';
import type {
  BackupScope,
  FolderToOpen,
  RestoreMode,
  RestoreOutcome,
  RestoreProgress,
  ShownBackup,
} from '../host/commands';

export type { FolderToOpen, RestoreProgress, ShownBackup } from '../host/commands';

/** Largest backup file taken, as the host takes it. */
export const maxBackupBytes = 200 * 1024 * 1024;
const tooLarge = 'Yedek dosyası çok büyük (en çok 200 MB)';

export type ExportResult =
  | { readonly kind: 'written'; readonly path: string; readonly folder: string }
  | { readonly kind: 'downloaded'; readonly fileName: string }
  | { readonly kind: 'cancelled' };

/**
 * How backups are made and restored where the page runs. The desktop program asks for files
 * through the system's dialogs and reads and writes them itself; in a browser the page downloads
 * the backup and hands a chosen file over.
 */
export interface BackupChannel {
  /** Whether the program shows its own file dialogs (otherwise the page's file input chooses). */
  readonly ownDialogs: boolean;
  /** Whether the program can open a folder it wrote into for the user. */
  readonly opensFolders: boolean;
  /** On a shared server, the records of this plant (the default) or of every plant. */
  export(scope?: BackupScope): Promise<ExportResult>;
  /** This computer's plant when its records live on a shared server; null on a computer of its own. */
  sharedPlant(): Promise<string | null>;
  /** Asks for a backup file through the program's dialog; null when the user cancelled. */
  choose(): Promise<ShownBackup | null>;
  /** Checks a file the page's input chose. */
  inspect(file: File): Promise<ShownBackup>;
  restore(token: string, mode: RestoreMode): Promise<RestoreOutcome>;
  /** How far the restore under way has come; null where nobody counts. */
  progress(): Promise<RestoreProgress | null>;
  /** Forgets the backup being shown. */
  discard(): Promise<void>;
  openFolder(folder: FolderToOpen): Promise<void>;
}

/** "verimora-yedek-2026-12-14-083015.json", at the user's local time. */
export function suggestedBackupName(at: Date): string {
  const two = (value: number): string => String(value).padStart(2, '0');
  return (
    `verimora-yedek-${String(at.getFullYear())}-${two(at.getMonth() + 1)}-${two(at.getDate())}-` +
    `${two(at.getHours())}${two(at.getMinutes())}${two(at.getSeconds())}.json`
  );
}

function download(text: string, fileName: string): void {
  downloadFile(new Blob([text], { type: 'application/json' }), fileName);
}

const noDialogs = (): Promise<never> =>
  Promise.reject(new Error('Bu ortamda dosya penceresi yok; dosyayı sayfadan seçin'));

async function hostProgress(host: VerimoraHost): Promise<RestoreProgress | null> {
  return command(host, 'backup_progress').catch(() => null);
}

async function hostPlant(host: VerimoraHost): Promise<string | null> {
  const changes = await command(host, 'storage_changes').catch(() => null);
  return changes?.shared === true ? (changes.plant ?? null) : null;
}

function desktopChannel(host: VerimoraHost): BackupChannel {
  return {
    ownDialogs: true,
    opensFolders: true,
    async export(scope = 'plant') {
      const result = await command(host, 'backup_export', { scope });
      if (result.cancelled === true) return { kind: 'cancelled' };
      return { kind: 'written', path: result.path ?? '', folder: result.folder ?? '' };
    },
    async choose() {
      const result = await command(host, 'backup_choose');
      return 'cancelled' in result ? null : result;
    },
    inspect: noDialogs,
    async restore(token, mode) {
      return command(host, 'backup_restore', { token, mode });
    },
    progress: () => hostProgress(host),
    sharedPlant: () => hostPlant(host),
    async discard() {
      await command(host, 'backup_discard');
    },
    async openFolder(folder) {
      // The host opens what it wrote itself; the page only names which.
      await command(host, 'backup_open_folder', { of: folder });
    },
  };
}

type FileInspectingHost = VerimoraHost & {
  readonly inspectBackupFile: (file: File) => Promise<unknown>;
};

function servedChannel(host: FileInspectingHost, now: () => Date): BackupChannel {
  return {
    ownDialogs: false,
    opensFolders: false,
    async export(scope = 'plant') {
      const document = await command(host, 'backup_document', { scope });
      const fileName = suggestedBackupName(now());
      download(`${JSON.stringify(document)}\n`, fileName);
      return { kind: 'downloaded', fileName };
    },
    choose: noDialogs,
    async inspect(file) {
      if (file.size > maxBackupBytes) throw new Error(tooLarge);
      return (await host.inspectBackupFile(file)) as ShownBackup;
    },
    async restore(token, mode) {
      return command(host, 'backup_restore', { token, mode });
    },
    progress: () => hostProgress(host),
    sharedPlant: () => hostPlant(host),
    async discard() {
      await command(host, 'backup_discard');
    },
    openFolder: noDialogs,
  };
}

/** The channel of this page, chosen by what the host offers. */
export async function backupChannel(now: () => Date = () => new Date()): Promise<BackupChannel> {
  const host = currentHost();
  if (host === null) return unavailableChannel;
  if (typeof (host as Partial<FileInspectingHost>).inspectBackupFile === 'function') {
    return servedChannel(host as FileInspectingHost, now);
  }
  const info = await command(host, 'app_info').catch(() => null);
  return info?.fileDialogs === true ? desktopChannel(host) : unavailableChannel;
}

const unavailable = (): Promise<never> =>
  Promise.reject(new Error('Bu programda yedekleme kullanılamıyor'));

const unavailableChannel: BackupChannel = {
  ownDialogs: true,
  opensFolders: false,
  export: unavailable,
  choose: unavailable,
  inspect: unavailable,
  restore: unavailable,
  progress: () => Promise.resolve(null),
  sharedPlant: () => Promise.resolve(null),
  discard: () => Promise.resolve(),
  openFolder: unavailable,
};
