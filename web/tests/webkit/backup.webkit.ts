import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { By } from 'selenium-webdriver';
import { describe, expect, test } from 'vitest';
import { useAppWindow, waitFor } from './webkitApp';

const app = useAppWindow();

// A shift as the program saves it, from the backup cases the host and the page share.
const sharedCases = resolve(import.meta.dirname, '../../../host/tests/data/backup_files.json');
const recordId = '0d6b8f5e-3b2a-4c1d-9e8f-7a6b5c4d3e2f';

async function invoke(name: string, args: object = {}): Promise<unknown> {
  const answer = await app().driver.executeAsyncScript<{ value?: unknown; failure?: string }>(
    `const done = arguments[arguments.length - 1];
     window.verimoraHost.invoke(arguments[0], arguments[1])
       .then((value) => done({ value }), (failure) => done({ failure: String(failure) }));`,
    name,
    args,
  );
  if (answer.failure !== undefined) throw new Error(`${name}: ${answer.failure}`);
  return answer.value;
}

async function recordIds(): Promise<string[]> {
  const listed = (await invoke('records_list', { from: '2000-01-01', to: '2099-12-31' })) as {
    id: string;
  }[];
  return listed.map((record) => record.id);
}

describe('backups in WebKitGTK', () => {
  test('a backup file restores a deleted record with merge and says so as a success; a damaged file changes nothing', async () => {
    const folder = await mkdtemp(join(tmpdir(), 'verimora-backup-'));
    try {
      await app().open();
      const shared = JSON.parse(await readFile(sharedCases, 'utf8')) as {
        valid: {
          records: { id: string; date: string; shift: string; summary: object; payload: object }[];
        };
      };
      const record = shared.valid.records.find((candidate) => candidate.id === recordId);
      if (record === undefined) throw new Error(`no shared shift ${recordId} in ${sharedCases}`);
      const { date, shift, summary, payload } = record;
      await invoke('records_save', { id: recordId, date, shift, summary, payload });
      // What the download would hold: the host's own document.
      const backup = join(folder, 'verimora-yedek-2026-12-14-083015.json');
      await writeFile(backup, JSON.stringify(await invoke('backup_document')));
      const damaged = join(folder, 'bozuk.json');
      await writeFile(damaged, '{"format":"verimora-pro-yedek","formatVersion":1,"records":[');
      await invoke('record_delete', { id: recordId });

      await app().click('#headerSettingsBtn');
      await app().expectVisible('#settingsOverlay');
      const fileInput = app().driver.findElement(By.css('#backupRestoreFile'));
      await fileInput.sendKeys(damaged);
      await app().expectText(
        '#backupStatus',
        'Yedek dosyası açılamadı: Dosya okunamadı: geçerli bir JSON belgesi değil; bozulmuş ya da başka türde bir dosya olabilir. Hiçbir şey değiştirilmedi.',
      );
      await app().expectClass('#backupStatus', 'error');
      await app().expectVisible('#restorePreviewOverlay', false);

      await fileInput.sendKeys(backup);
      await app().expectVisible('#restorePreviewOverlay');
      await app().expectTexts({
        '#restorePreviewFilename': 'verimora-yedek-2026-12-14-083015.json',
        '#restorePreviewDailyCount': '1',
        '#restorePreviewRange': 'Tarih aralığı: 11.11.2026',
      });
      await app().click('#restorePreviewConfirmBtn');
      await waitFor('the record to be restored', async () => {
        const ids = await recordIds().catch((): string[] => []);
        return { done: ids.includes(recordId), seen: ids };
      });
      // The page has loaded again on the restored data and says so as a success.
      await waitFor(
        'the restored page to show the notice of the restore',
        async () => {
          const state = await app().state('#backupToast');
          return { done: state?.className.split(/\s+/).includes('show') === true, seen: state };
        },
        30_000,
      );
      await app().expectClass('#backupToast', 'error', false);
      await app().expectTexts({
        '#backupToastIcon': '✓',
        '#backupToastTitle': 'Geri yükleme tamamlandı',
        '#backupToastMessage':
          '1 üretim kaydı ve 0 senaryo eklendi; zaten var olan 0 kayıt ve 0 senaryo atlandı. ' +
          'Ürün değerleri değişmedi. Geri yüklemeden önceki verileriniz güvenlik kopyası olarak ' +
          'saklandı; gerekirse oraya dönebilirsiniz.',
        '#backupToastOpen': 'Klasörü Aç',
      });
      expect(
        await app().evaluate(
          () =>
            getComputedStyle(document.getElementById('backupToastIcon') as Element).backgroundColor,
        ),
      ).toBe('rgb(30, 112, 73)');
      await app().expectVisible('#backupToastOpen');
      await app().expectVisible('#storageNotice', false);
      expect(await recordIds()).toEqual([recordId]);
    } finally {
      await rm(folder, { recursive: true, force: true });
    }
  });
});
