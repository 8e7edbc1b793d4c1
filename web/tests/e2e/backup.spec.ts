import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { expect, openApp, test, typeInto } from './serve.fixture';

const recordId = '0d6b8f5e-3b2a-4c1d-9e8f-7a6b5c4d3e2f';
const laterRecordId = '1e7c9a6f-4c3b-4d2e-8f9a-8b7c6d5e4f3a';
const scenarioId = '2f8daa7a-5d4c-4e3f-9a0b-9c8d7e6f5a4b';
// A restore loads the page again; on a loaded machine its start may take a while.
const pageReloadTimeout = 30_000;

/** Runs a host command through the page's own bridge. */
function invoke(page: Page, name: string, args: object = {}): Promise<unknown> {
  return page.evaluate(
    ([command, values]) => {
      const host = (window as { verimoraHost?: { invoke: (n: string, a: object) => unknown } })
        .verimoraHost;
      return host?.invoke(command, values);
    },
    [name, args] as const,
  );
}

function saveRecord(page: Page, id: string, date: string): Promise<unknown> {
  return invoke(page, 'records_save', {
    id,
    date,
    shift: 'Gündüz',
    summary: { inputKg: '1000' },
    payload: { typed: { amounts: { 'Kalçalı But': '290' } } },
  });
}

async function recordIds(page: Page): Promise<string[]> {
  const listed = (await invoke(page, 'records_list', {
    from: '2000-01-01',
    to: '2099-12-31',
  })) as { id: string }[];
  return listed.map((record) => record.id).sort();
}

async function openSettings(page: Page): Promise<void> {
  await page.click('#headerSettingsBtn');
  await expect(page.locator('#settingsOverlay')).toBeVisible();
}

async function chooseBackupFile(page: Page, file: string): Promise<void> {
  const chooser = page.waitForEvent('filechooser');
  await page.click('#backupRestoreBtn');
  await (await chooser).setFiles(file);
}

test('a backup restores a deleted record with merge, and replace asks first and takes the file exactly', async ({
  page,
}) => {
  // A long flow with two page starts: on a busy machine it needs more than the usual time.
  test.slow();
  const folder = await mkdtemp(join(tmpdir(), 'verimora-backup-'));
  try {
    await openApp(page);
    await saveRecord(page, recordId, '2026-11-11');
    await invoke(page, 'scenario_save', {
      id: scenarioId,
      name: '14 Ekim fiyatları',
      payload: { version: 1, values: {} },
    });

    await openSettings(page);
    const downloading = page.waitForEvent('download');
    await page.click('#backupCreateBtn');
    const download = await downloading;
    expect(download.suggestedFilename()).toMatch(/^verimora-yedek-\d{4}-\d{2}-\d{2}-\d{6}\.json$/);
    const backupFile = join(folder, download.suggestedFilename());
    await download.saveAs(backupFile);
    await expect(page.locator('#backupToast')).toHaveClass(/show/);
    await expect(page.locator('#backupToastTitle')).toHaveText('Yedek başarıyla kaydedildi');
    await expect(page.locator('#backupToastFile')).toHaveText(download.suggestedFilename());
    await expect(page.locator('#backupToastOpen')).toBeHidden();
    await expect(page.locator('#backupStatus')).toHaveClass(/success/);
    await expect(page.locator('#notificationBtn')).toHaveClass(/backup-success/);
    const document = JSON.parse(await readFile(backupFile, 'utf8')) as {
      format: string;
      records: { id: string }[];
      scenarios: { name: string }[];
    };
    expect(document.format).toBe('verimora-pro-yedek');
    expect(document.records.map((record) => record.id)).toEqual([recordId]);
    expect(document.scenarios.map((scenario) => scenario.name)).toEqual(['14 Ekim fiyatları']);

    // The record is deleted, and another is added after the backup.
    await invoke(page, 'record_delete', { id: recordId });
    await saveRecord(page, laterRecordId, '2026-12-01');

    await chooseBackupFile(page, backupFile);
    const preview = page.locator('#restorePreviewOverlay');
    await expect(preview).toBeVisible();
    await expect(page.locator('#restorePreviewFilename')).toHaveText(download.suggestedFilename());
    await expect(page.locator('#restorePreviewDailyCount')).toHaveText('1');
    await expect(page.locator('#restorePreviewScenarioCount')).toHaveText('1');
    await expect(page.locator('#restorePreviewRange')).toHaveText('Tarih aralığı: 11.11.2026');
    await expect(page.locator('#restorePreviewVersion')).not.toHaveText('—');
    await expect(page.locator('#restoreModeMerge')).toBeChecked();
    await expect(page.locator('#restorePreviewConfirmBtn')).not.toHaveClass(/danger/);

    await page.click('#restorePreviewConfirmBtn');
    // The page loads again on the restored data and says what was done; a loaded machine may
    // take a while to start the page again.
    await expect(page.locator('#storageNoticeText')).toContainText(
      'Geri yükleme tamamlandı: 1 üretim kaydı ve 0 senaryo eklendi; zaten var olan 0 kayıt ve 1 senaryo atlandı.',
      { timeout: pageReloadTimeout },
    );
    await expect(page.locator('#storageNoticeText')).toContainText('güvenlik kopyası');
    expect(await recordIds(page)).toEqual([recordId, laterRecordId].sort());

    // Replace: the second question first; "Vazgeç" there changes nothing.
    await openSettings(page);
    await chooseBackupFile(page, backupFile);
    await expect(preview).toBeVisible();
    await page.click('label:has(#restoreModeReplace)');
    await expect(page.locator('#restorePreviewConfirmBtn')).toHaveClass(/danger/);
    await page.click('#restorePreviewConfirmBtn');
    await expect(page.locator('#restoreReplaceOverlay')).toBeVisible();
    await page.click('#restoreReplaceCancelBtn');
    await expect(page.locator('#restoreReplaceOverlay')).toBeHidden();
    await expect(preview).toBeVisible();
    expect(await recordIds(page)).toEqual([recordId, laterRecordId].sort());

    await page.click('#restorePreviewConfirmBtn');
    await page.click('#restoreReplaceConfirmBtn');
    await expect(page.locator('#storageNoticeText')).toContainText(
      'yedekteki durumla değiştirildi',
      { timeout: pageReloadTimeout },
    );
    expect(await recordIds(page)).toEqual([recordId]);
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
});

test('a damaged or foreign file shows its reason and changes nothing', async ({ page }) => {
  const folder = await mkdtemp(join(tmpdir(), 'verimora-backup-'));
  try {
    await openApp(page);
    await saveRecord(page, recordId, '2026-11-11');
    const cases = [
      [
        'yarim.json',
        '{"format":"verimora-pro-yedek","formatVersion":1,"records":[',
        'Dosya okunamadı: geçerli bir JSON belgesi değil',
      ],
      ['baska.json', '{"format":"excel"}', 'Bu dosya bir Verimora PRO yedeği değil'],
      [
        'yeni.json',
        '{"format":"verimora-pro-yedek","formatVersion":7}',
        'daha yeni bir sürümüyle oluşturulmuş',
      ],
    ] as const;
    await openSettings(page);
    for (const [name, text, reason] of cases) {
      const file = join(folder, name);
      await writeFile(file, text);
      await chooseBackupFile(page, file);
      await expect(page.locator('#backupStatus')).toHaveClass(/error/);
      await expect(page.locator('#backupStatus')).toContainText(reason);
      await expect(page.locator('#backupStatus')).toContainText('Hiçbir şey değiştirilmedi.');
      await expect(page.locator('#restorePreviewOverlay')).toBeHidden();
    }
    expect(await recordIds(page)).toEqual([recordId]);
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
});

test('a calculation is saved under a name, asks before overwriting, opens and is deleted', async ({
  page,
}) => {
  await openApp(page);
  // The panel is hidden in the product; its controls work all the same.
  await page.evaluate(() => {
    const panel = document.querySelector<HTMLElement>('.save-panel');
    if (panel !== null) panel.hidden = false;
  });
  const priceField = '#partsBody tr[data-product="Kalçalı But"] input[data-field="price"]';
  const price = page.locator(priceField);
  const original = await price.inputValue();
  await page.fill('#scenarioName', '  14 Ekim fiyatları ');
  await page.click('#saveBtn');
  await expect(page.locator('#saveMessage')).toHaveText('“14 Ekim fiyatları” kaydedildi.');
  await expect(page.locator('#scenarioSelect option')).toHaveText([
    'Kayıtlı senaryo seç',
    '14 Ekim fiyatları',
  ]);

  await typeInto(page, priceField, '61,25');
  await page.click('#saveBtn');
  await expect(page.locator('#saveMessage')).toContainText('adlı bir senaryo var');
  await page.click('#saveBtn');
  await expect(page.locator('#saveMessage')).toHaveText('“14 Ekim fiyatları” kaydedildi.');
  const kept = (await invoke(page, 'scenarios_list')) as { payload: { values: unknown } }[];
  expect(kept).toHaveLength(1);
  expect(JSON.stringify(kept[0]?.payload)).toContain('61,25');

  await typeInto(page, priceField, original);
  await page.selectOption('#scenarioSelect', { label: '14 Ekim fiyatları' });
  await page.click('#loadBtn');
  await expect(price).toHaveValue('61,25');

  await page.click('#deleteBtn');
  await expect(page.locator('#saveMessage')).toHaveText('“14 Ekim fiyatları” silindi.');
  expect(await invoke(page, 'scenarios_list')).toEqual([]);
});
