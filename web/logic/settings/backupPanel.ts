import { setBackupNotice } from '../frame/notifications';
import { byId, requireById, setTextById } from '../dom';
import { closeDialog, onDismiss, openDialog } from '../frame/dialogs';
import { formatNumber } from '../formats';
import { dropCloseTasks, runCloseTasks } from '../lifecycle';
import type { BackupScope, RestoreMode, RestoreOutcome, ServerPlace } from '../host/commands';
import type { BackupChannel, ExportResult, FolderToOpen, ShownBackup } from './backupChannel';

const previewId = 'restorePreviewOverlay';
const replaceQuestionId = 'restoreReplaceOverlay';
const serverQuestionId = 'restoreServerOverlay';
// Carries the outcome of a restore across the reload that shows the restored data.
const restoredNoticeKey = 'verimora.restoredNotice';

type ToastLook = 'success' | 'restored' | 'cancelled' | 'error';

const toastLooks: Record<ToastLook, { icon: string; title: string }> = {
  success: { icon: '✓', title: 'Yedek başarıyla kaydedildi' },
  restored: { icon: '✓', title: 'Geri yükleme tamamlandı' },
  cancelled: { icon: '–', title: 'Yedek kaydedilmedi' },
  error: { icon: '!', title: 'Yedek kaydedilemedi' },
};

const safetyCopyText =
  'Geri yüklemeden önceki verileriniz güvenlik kopyası olarak saklandı; gerekirse oraya dönebilirsiniz.';

const progressPollMs = 250;

/** "Geri yükleniyor… 12.000 / 29.000 kayıt (%41)" */
export function restoreProgressText(done: number, count: number): string {
  const percent = Math.floor((Math.min(done, count) * 100) / count);
  return `Geri yükleniyor… ${formatNumber(done)} / ${formatNumber(count)} kayıt (%${String(percent)})`;
}

/** "845 B", "12,4 KB", "48,2 MB": the size as a file manager shows it, in Turkish. */
export function fileSizeText(bytes: number): string {
  if (bytes < 1024) return `${formatNumber(bytes)} B`;
  if (bytes < 1024 * 1024) return `${formatNumber(bytes / 1024, 1)} KB`;
  return `${formatNumber(bytes / (1024 * 1024), 1)} MB`;
}

/** "14.12.2026 11:30": a UTC time at the user's clock, whatever the system's language. */
export function localTimeText(utc: string): string {
  const at = new Date(utc);
  if (Number.isNaN(at.getTime())) return utc;
  const two = (value: number): string => String(value).padStart(2, '0');
  return (
    `${two(at.getDate())}.${two(at.getMonth() + 1)}.${String(at.getFullYear())} ` +
    `${two(at.getHours())}:${two(at.getMinutes())}`
  );
}

function dayText(isoDate: string): string {
  const [year, month, day] = isoDate.split('-');
  return `${day ?? ''}.${month ?? ''}.${year ?? ''}`;
}

export function dateRangeText(range: ShownBackup['dateRange']): string {
  if (range === null) return 'Tarih aralığı: kayıt yok';
  return range.from === range.to
    ? `Tarih aralığı: ${dayText(range.from)}`
    : `Tarih aralığı: ${dayText(range.from)} – ${dayText(range.to)}`;
}

/** "Kaynak: 10.0.0.5:5432 sunucusu, "verimora" veritabanı · Merkez Tesis" */
export function backupSourceText(source: ShownBackup['source']): string {
  if (source === undefined) return 'Kaynak: bir bilgisayarın kendi verileri';
  const plants = source.allPlants ? 'Tüm tesisler' : `${source.plant ?? ''} tesisi`;
  return `Kaynak: ${source.server} sunucusu, "${source.database}" veritabanı · ${plants}`;
}

/** The second question before a restore into the shared server: where it writes, and what it does there. */
export function serverQuestionTexts(
  target: ServerPlace,
  mode: RestoreMode,
): { where: string; scope: string } {
  const where = `Yedek, ${target.server} sunucusundaki "${target.database}" veritabanına geri yüklenecek.`;
  const records = target.allPlants
    ? 'Tüm tesislerin üretim kayıtları'
    : `"${target.plant ?? ''}" tesisinin üretim kayıtları`;
  const scope =
    mode === 'replace'
      ? `${records} yedekteki kayıtlarla değiştirilecek; yedekte olmayanlar silinecek. Senaryolar ve ` +
        'kayıtlı standartlar da bütün tesisler için yedekteki durumla değiştirilecek.'
      : `${records} yedekteki yeni kayıtlarla birleştirilecek; sunucuda zaten olan kayıtlar atlanır.`;
  return { where, scope };
}

/**
 * What the user reads after a restore, below the title "Geri yükleme tamamlandı": what was added
 * and skipped, and that the data from before is kept. The safety copy's path is not part of it.
 */
export function restoreOutcomeText(outcome: RestoreOutcome): string {
  const count = (value: number): string => formatNumber(value);
  const parts =
    outcome.mode === 'replace'
      ? [
          `Ürün değerleri, ${count(outcome.scenariosAdded)} senaryo ve ` +
            `${count(outcome.recordsAdded)} üretim kaydı yedekteki durumla değiştirildi.`,
        ]
      : [
          `${count(outcome.recordsAdded)} üretim kaydı ve ` +
            `${count(outcome.scenariosAdded)} senaryo eklendi; ` +
            `zaten var olan ${count(outcome.recordsSkipped)} kayıt ve ` +
            `${count(outcome.scenariosSkipped)} senaryo atlandı. Ürün değerleri değişmedi.`,
        ];
  if (outcome.scenariosRenamed > 0) {
    parts.push(
      `Adı kullanılan ${count(outcome.scenariosRenamed)} senaryo "(yedek)" ekiyle kaydedildi.`,
    );
  }
  if (outcome.safetyCopy !== '') parts.push(safetyCopyText);
  return parts.join(' ');
}

function isRestoreOutcome(value: unknown): value is RestoreOutcome {
  if (typeof value !== 'object' || value === null) return false;
  const outcome = value as Record<string, unknown>;
  return (
    (outcome.mode === 'merge' || outcome.mode === 'replace') &&
    typeof outcome.safetyCopy === 'string' &&
    [
      'recordsAdded',
      'recordsSkipped',
      'scenariosAdded',
      'scenariosSkipped',
      'scenariosRenamed',
    ].every((name) => typeof outcome[name] === 'number')
  );
}

/** The outcome of the restore before the last reload, once; null when there was none. */
function takeRestoredOutcome(): RestoreOutcome | null {
  try {
    const text = sessionStorage.getItem(restoredNoticeKey);
    sessionStorage.removeItem(restoredNoticeKey);
    const outcome: unknown = text === null ? null : JSON.parse(text);
    return isRestoreOutcome(outcome) ? outcome : null;
  } catch {
    return null;
  }
}

// The page's one backup panel draws the notice after a restore's reload.
let drawRestored: ((outcome: RestoreOutcome) => void) | null = null;

/** Shows, once, what the restore before the last reload did. */
export function showRestoredNotice(): void {
  const outcome = takeRestoredOutcome();
  if (outcome !== null) drawRestored?.(outcome);
}

/** The settings' backup section, the backup notice, the restore preview and its second question. */
export class BackupPanel {
  private shown: ShownBackup | null = null;
  private toastTimer: ReturnType<typeof setTimeout> | undefined;
  // What the notice's "Klasörü Aç" opens, and the safety copy it may name instead.
  private toastFolder: FolderToOpen = 'backup';
  private safetyCopy = '';
  private readonly createButton = requireById('backupCreateBtn', HTMLButtonElement);
  private readonly restoreButton = requireById('backupRestoreBtn', HTMLButtonElement);
  private readonly status = requireById('backupStatus');
  private readonly confirmButton = requireById('restorePreviewConfirmBtn', HTMLButtonElement);
  private readonly cancelButton = requireById('restorePreviewCancelBtn', HTMLButtonElement);
  private readonly previewError = requireById('restorePreviewError');
  private readonly scopeSelect = requireById('backupScopeSelect', HTMLSelectElement);

  constructor(
    private readonly channel: Promise<BackupChannel>,
    private readonly reload: () => void = () => {
      location.reload();
    },
  ) {}

  wire(): void {
    drawRestored = (outcome) => {
      this.showRestored(outcome);
    };
    void this.showScopeChoice();
    // The settings' section and the saved-calculation panel lead to the same backup and restore.
    for (const [createId, restoreId, inputId] of [
      ['backupCreateBtn', 'backupRestoreBtn', 'backupRestoreFile'],
      ['backupBtn', 'restoreBtn', 'backupFile'],
    ] as const) {
      const input = byId(inputId);
      if (!(input instanceof HTMLInputElement)) continue;
      byId(createId)?.addEventListener('click', () => {
        void this.createBackup();
      });
      byId(restoreId)?.addEventListener('click', () => {
        void this.chooseBackup(input);
      });
      input.addEventListener('change', () => {
        const file = input.files?.[0];
        // The same file chosen again must still arrive as a change.
        input.value = '';
        if (file !== undefined) void this.inspect((channel) => channel.inspect(file));
      });
    }

    requireById('backupToastClose').addEventListener('click', () => {
      this.hideToast();
    });
    requireById('backupToastOpen').addEventListener('click', () => {
      void this.openToastFolder();
    });

    for (const radio of this.modeRadios()) {
      radio.addEventListener('change', () => {
        this.showMode();
      });
    }
    requireById('restorePreviewChooseReplaceBtn').addEventListener('click', () => {
      for (const radio of this.modeRadios()) radio.checked = radio.value === 'replace';
      this.showMode();
      byId('restoreModeReplace')?.focus();
    });
    this.confirmButton.addEventListener('click', () => {
      const target = this.shown?.target;
      if (target !== undefined) {
        // Into the shared server, the question names it, for either way of restoring.
        const texts = serverQuestionTexts(target, this.mode());
        setTextById('restoreServerDescription', texts.where);
        setTextById('restoreServerScope', texts.scope);
        openDialog(serverQuestionId, 'restoreServerCancelBtn', this.confirmButton);
      } else if (this.mode() === 'replace') {
        openDialog(replaceQuestionId, 'restoreReplaceCancelBtn', this.confirmButton);
      } else {
        void this.restore('merge');
      }
    });
    this.cancelButton.addEventListener('click', () => {
      this.closePreview();
    });
    requireById('restorePreviewCloseBtn').addEventListener('click', () => {
      this.closePreview();
    });
    onDismiss(previewId, () => {
      if (!this.cancelButton.disabled) this.closePreview();
    });

    requireById('restoreReplaceCancelBtn').addEventListener('click', () => {
      closeDialog(replaceQuestionId);
    });
    onDismiss(replaceQuestionId, () => {
      closeDialog(replaceQuestionId);
    });
    requireById('restoreReplaceConfirmBtn').addEventListener('click', () => {
      closeDialog(replaceQuestionId, { restoreFocus: false });
      void this.restore('replace');
    });

    requireById('restoreServerCancelBtn').addEventListener('click', () => {
      closeDialog(serverQuestionId);
    });
    onDismiss(serverQuestionId, () => {
      closeDialog(serverQuestionId);
    });
    requireById('restoreServerConfirmBtn').addEventListener('click', () => {
      closeDialog(serverQuestionId, { restoreFocus: false });
      void this.restore(this.mode());
    });
  }

  // On a shared server the backup holds this plant's records, or every plant's.
  private async showScopeChoice(): Promise<void> {
    const plant = await (await this.channel).sharedPlant().catch(() => null);
    requireById('backupScopeField').hidden = plant === null;
    if (plant !== null) setTextById('backupScopePlant', plant);
  }

  private scope(): BackupScope {
    return !requireById('backupScopeField').hidden && this.scopeSelect.value === 'all'
      ? 'all'
      : 'plant';
  }

  private async createBackup(): Promise<void> {
    this.setBusy(true);
    this.setStatus('working', 'Yedek dosyası hazırlanıyor…');
    let result: ExportResult;
    try {
      result = await (await this.channel).export(this.scope());
    } catch (failure) {
      this.setStatus('error', `Yedek kaydedilemedi: ${messageOf(failure)}`);
      this.showToast('error', messageOf(failure), '', false);
      setBackupNotice(null);
      return;
    } finally {
      this.setBusy(false);
    }
    if (result.kind === 'cancelled') {
      this.setStatus('none', '');
      this.showToast(
        'cancelled',
        'Kaydetme penceresi kapatıldı; yedek dosyası oluşturulmadı.',
        '',
        false,
      );
      return;
    }
    const where = result.kind === 'written' ? result.path : result.fileName;
    this.setStatus('success', `Yedek kaydedildi: ${where}`);
    this.toastFolder = 'backup';
    this.showToast(
      'success',
      'Seçtiğiniz konuma güvenle kaydedildi.',
      where,
      result.kind === 'written' && (await this.channel).opensFolders,
    );
    setBackupNotice(where);
  }

  private async chooseBackup(input: HTMLInputElement): Promise<void> {
    const channel = await this.channel;
    if (!channel.ownDialogs) {
      input.click();
      return;
    }
    await this.inspect((ready) => ready.choose());
  }

  private async inspect(
    read: (channel: BackupChannel) => Promise<ShownBackup | null>,
  ): Promise<void> {
    this.setBusy(true);
    this.setStatus('working', 'Yedek dosyası inceleniyor…');
    let shown: ShownBackup | null;
    try {
      shown = await read(await this.channel);
    } catch (failure) {
      this.setStatus(
        'error',
        `Yedek dosyası açılamadı: ${messageOf(failure)}. Hiçbir şey değiştirilmedi.`,
      );
      return;
    } finally {
      this.setBusy(false);
    }
    this.setStatus('none', '');
    if (shown === null) return;
    this.openPreview(shown);
  }

  private openPreview(shown: ShownBackup): void {
    this.shown = shown;
    setTextById('restorePreviewFilename', shown.fileName);
    setTextById('restorePreviewFileSize', fileSizeText(shown.fileBytes));
    setTextById('restorePreviewDate', localTimeText(shown.createdAt));
    setTextById('restorePreviewVersion', shown.programVersion);
    setTextById('restorePreviewDailyCount', formatNumber(shown.recordCount));
    setTextById('restorePreviewScenarioCount', formatNumber(shown.scenarioCount));
    setTextById('restorePreviewRange', dateRangeText(shown.dateRange));
    const source = requireById('restorePreviewSource');
    // Told on a shared server, or whenever the file came from one.
    source.hidden = shown.source === undefined && shown.target === undefined;
    source.textContent = backupSourceText(shown.source);
    setTextById(
      'restorePreviewWarning',
      shown.target === undefined
        ? 'İşlemden önce mevcut SQLite veritabanının otomatik güvenlik kopyası oluşturulacaktır. ' +
            'Hata oluşursa hiçbir değişiklik uygulanmaz.'
        : 'İşlemden önce sunucudaki verilerin otomatik güvenlik yedeği bu bilgisayara yazılacaktır. ' +
            'Hata oluşursa sunucuda hiçbir değişiklik uygulanmaz.',
    );
    for (const radio of this.modeRadios()) radio.checked = radio.value === 'merge';
    this.previewError.hidden = true;
    this.previewError.textContent = '';
    this.confirmButton.disabled = false;
    this.cancelButton.disabled = false;
    this.confirmButton.textContent = 'Güvenli Geri Yükle';
    this.showMode();
    openDialog(previewId, 'restorePreviewCloseBtn', this.restoreButton);
  }

  /** The notice after a restore: the success look, what was done, and the way back. */
  showRestored(outcome: RestoreOutcome): void {
    this.toastFolder = 'safetyCopy';
    this.safetyCopy = outcome.safetyCopy;
    this.showToast('restored', restoreOutcomeText(outcome), '', outcome.safetyCopy !== '');
  }

  private async openToastFolder(): Promise<void> {
    const channel = await this.channel;
    if (this.toastFolder === 'safetyCopy' && !channel.opensFolders) {
      // Served to a browser, the program cannot open folders: it says where the copy lies.
      setTextById('backupToastFile', `Güvenlik kopyası: ${this.safetyCopy}`);
      return;
    }
    try {
      await channel.openFolder(this.toastFolder);
    } catch (failure) {
      const text = `Klasör açılamadı: ${messageOf(failure)}`;
      if (this.toastFolder === 'backup') this.setStatus('error', text);
      else setTextById('backupToastFile', text);
    }
  }

  private closePreview(): void {
    if (this.shown !== null) {
      void this.channel.then((channel) => channel.discard()).catch(() => undefined);
    }
    this.shown = null;
    closeDialog(replaceQuestionId, { restoreFocus: false });
    closeDialog(serverQuestionId, { restoreFocus: false });
    closeDialog(previewId);
  }

  private async restore(mode: RestoreMode): Promise<void> {
    const shown = this.shown;
    if (shown === null) return;
    this.confirmButton.disabled = true;
    this.cancelButton.disabled = true;
    this.confirmButton.textContent = 'Geri yükleniyor…';
    this.previewError.hidden = true;
    try {
      // Values the page still holds are written first, so none lands over the restored ones.
      await runCloseTasks();
      const channel = await this.channel;
      const outcome = await this.showingProgress(channel, channel.restore(shown.token, mode));
      this.shown = null;
      try {
        sessionStorage.setItem(restoredNoticeKey, JSON.stringify(outcome));
      } catch {
        // Without the notice the restored data still shows.
      }
      // What this page still holds is older than the restored data: leaving it (the reload
      // hides the page, which otherwise keeps its values) must write nothing over them.
      dropCloseTasks();
      // Every page reads the restored data afresh.
      this.reload();
    } catch (failure) {
      // The host has let go of the backup either way: a new attempt starts from the file.
      this.shown = null;
      this.previewError.textContent = messageOf(failure);
      this.previewError.hidden = false;
      this.confirmButton.textContent = 'Güvenli Geri Yükle';
      this.cancelButton.disabled = false;
    }
  }

  // A large backup takes seconds: the button counts the records applied until the restore ends.
  private async showingProgress<T>(channel: BackupChannel, work: Promise<T>): Promise<T> {
    let restoreEnded = false;
    // Asked afresh after each wait: the restore ends while the loop waits.
    const ended = (): boolean => restoreEnded;
    const poll = async (): Promise<void> => {
      while (!ended()) {
        const progress = await channel.progress();
        if (ended() || progress === null) return;
        if (progress.running && progress.recordCount > 0) {
          this.confirmButton.textContent = restoreProgressText(
            progress.recordsDone,
            progress.recordCount,
          );
        }
        await new Promise((resolve) => setTimeout(resolve, progressPollMs));
      }
    };
    void poll();
    try {
      return await work;
    } finally {
      restoreEnded = true;
    }
  }

  private modeRadios(): HTMLInputElement[] {
    return [...document.querySelectorAll<HTMLInputElement>('input[name="restoreMode"]')];
  }

  private mode(): RestoreMode {
    return this.modeRadios().find((radio) => radio.checked)?.value === 'replace'
      ? 'replace'
      : 'merge';
  }

  private showMode(): void {
    const mode = this.mode();
    for (const radio of this.modeRadios()) {
      radio.closest('label')?.classList.toggle('selected', radio.checked);
    }
    this.confirmButton.classList.toggle('danger', mode === 'replace');
    // What a merge keeps matters only while a merge is chosen.
    const merging = mode === 'merge';
    requireById('restorePreviewFactoryNote').hidden =
      !merging || this.shown?.mergeKeepsFactoryValues !== true;
    requireById('restorePreviewOwnValuesNote').hidden =
      !merging || this.shown?.mergeKeepsOwnValues !== true;
  }

  private setBusy(busy: boolean): void {
    this.createButton.disabled = busy;
    this.restoreButton.disabled = busy;
  }

  private setStatus(kind: 'none' | 'working' | 'success' | 'error', text: string): void {
    this.status.textContent = text;
    this.status.classList.toggle('success', kind === 'success');
    this.status.classList.toggle('error', kind === 'error');
  }

  private showToast(look: ToastLook, message: string, file: string, canOpen: boolean): void {
    const toast = requireById('backupToast');
    toast.classList.toggle('cancelled', look === 'cancelled');
    toast.classList.toggle('error', look === 'error');
    setTextById('backupToastIcon', toastLooks[look].icon);
    setTextById('backupToastTitle', toastLooks[look].title);
    setTextById('backupToastMessage', message);
    setTextById('backupToastFile', file);
    requireById('backupToastOpen').hidden = !canOpen;
    clearTimeout(this.toastTimer);
    toast.hidden = false;
    // It stays until closed, in front of the settings that wrote the backup.
    requestAnimationFrame(() => {
      toast.classList.add('show');
    });
  }

  private hideToast(): void {
    clearTimeout(this.toastTimer);
    const toast = requireById('backupToast');
    toast.classList.remove('show');
    this.toastTimer = setTimeout(() => {
      toast.hidden = true;
    }, 200);
  }
}

function messageOf(failure: unknown): string {
  const text = failure instanceof Error ? failure.message : String(failure);
  return text.replace(/\.$/, '');
}
