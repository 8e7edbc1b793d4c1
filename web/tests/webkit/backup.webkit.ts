import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { describe, expect, test } from 'vitest';
import { useAppWindow, waitFor } from './webkitApp';

const app = useAppWindow();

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
  test('a backup file restores a deleted record with merge; a damaged file changes nothing', async () => {
    const folder = await mkdtemp(join(tmpdir(), 'verimora-backup-'));
    try {
      await app().open();
      await invoke('records_save', {
        id: recordId,
        date: '2026-11-11',
        shift: 'Gündüz',
        summary: { inputKg: '1000' },
        payload: {},
      });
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
      await app().expectVisible('#storageNotice');
      expect(await recordIds()).toEqual([recordId]);
    } finally {
      await rm(folder, { recursive: true, force: true });
    }
  });
});
