import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Page, TestInfo } from '@playwright/test';
import { startFreshServe } from '../serve';
import { expect, invoke, openApp, test, typeInto } from './serve.fixture';

// Shifts as the program saves them, from the backup cases the host and the page share.
const sharedCases = resolve(import.meta.dirname, '../../../host/tests/data/backup_files.json');
const recordId = '0d6b8f5e-3b2a-4c1d-9e8f-7a6b5c4d3e2f';
const laterRecordId = '1e7c9a6f-4c3b-4d2e-8f9a-8b7c6d5e4f3a';
const scenarioId = '2f8daa7a-5d4c-4e3f-9a0b-9c8d7e6f5a4b';
// A restore loads the page again; on a loaded machine its start may take a while.
const pageReloadTimeout = 30_000;
const kalcaliButPrice = '#partsBody tr[data-product="Kalçalı But"] input[data-field="price"]';
const safetyCopySentence =
  'Geri yüklemeden önceki verileriniz güvenlik kopyası olarak saklandı; gerekirse oraya dönebilirsiniz.';
// The backup notice's success colour (--color-backup-success).
const successGreen = 'rgb(30, 112, 73)';

interface SavedShift {
  id: string;
  date: string;
  shift: string;
  summary: object;
  payload: object;
}

/** Saves the shared valid shift `id` through the host, as the daily entry would. */
async function saveRecord(page: Page, id: string): Promise<void> {
  const shared = JSON.parse(await readFile(sharedCases, 'utf8')) as {
    valid: { records: SavedShift[] };
  };
  const record = shared.valid.records.find((candidate) => candidate.id === id);
  if (record === undefined) throw new Error(`no shared shift ${id} in ${sharedCases}`);
  const { date, shift, summary, payload } = record;
  await invoke(page, 'records_save', { id, date, shift, summary, payload });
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

/** Saves the backup the settings' button downloads into `folder`; returns its path. */
async function downloadBackup(page: Page, folder: string): Promise<string> {
  const downloading = page.waitForEvent('download');
  await page.click('#backupCreateBtn');
  const download = await downloading;
  const file = join(folder, download.suggestedFilename());
  await download.saveAs(file);
  return file;
}

/** The notice after a restore: drawn as a success, once the restored page has started. */
async function expectRestoredNotice(page: Page, message: string): Promise<void> {
  const toast = page.locator('#backupToast');
  await expect(toast, 'the page never showed what the restore did').toHaveClass(/show/, {
    timeout: pageReloadTimeout,
  });
  await expect(toast).not.toHaveClass(/error|cancelled/);
  await expect(page.locator('#backupToastIcon')).toHaveText('✓');
  await expect(page.locator('#backupToastIcon')).toHaveCSS('background-color', successGreen);
  await expect(page.locator('#backupToastTitle')).toHaveText('Geri yükleme tamamlandı');
  await expect(page.locator('#backupToastMessage')).toHaveText(message);
  await expect(page.locator('#storageNotice')).toBeHidden();
}

async function attachShot(testInfo: TestInfo, page: Page, selector: string, name: string) {
  const path = testInfo.outputPath(name);
  await page.locator(selector).screenshot({ path, animations: 'disabled' });
  await testInfo.attach(name, { path, contentType: 'image/png' });
}

test('a backup restores a deleted record with merge, and replace asks first and takes the file exactly', async ({
  page,
}, testInfo) => {
  // A long flow with two page starts: on a busy machine it needs more than the usual time.
  test.slow();
  const folder = await mkdtemp(join(tmpdir(), 'verimora-backup-'));
  try {
    await openApp(page);
    await saveRecord(page, recordId);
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
    // The notice stands in front of the settings that wrote the backup, not dimmed beneath them.
    const inFront = await page.locator('#backupToast').evaluate((toast) => {
      const box = toast.getBoundingClientRect();
      const top = toast.ownerDocument.elementFromPoint(
        box.left + box.width / 2,
        box.top + box.height / 2,
      );
      return top !== null && toast.contains(top);
    });
    expect(inFront).toBe(true);
    // The green bell has something to show: the backup that made it green.
    await page.keyboard.press('Escape');
    await expect(page.locator('#settingsOverlay')).toBeHidden();
    await page.click('#notificationBtn');
    const notice = page.locator('#notificationList .notification-item');
    await expect(notice.locator('.notification-title')).toHaveText('Yedek alındı');
    await expect(notice.locator('.notification-text')).toHaveText(
      `Bu oturumda verilerinizin yedeği kaydedildi: ${download.suggestedFilename()}`,
    );
    await page.keyboard.press('Escape');
    await expect(page.locator('#notificationPanel')).toBeHidden();
    await openSettings(page);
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
    await saveRecord(page, laterRecordId);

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
    // The file's product values are this computer's own: a merge drops nothing, nothing is said.
    await expect(page.locator('#restorePreviewFactoryNote')).toBeHidden();
    await expect(page.locator('#restorePreviewOwnValuesNote')).toBeHidden();

    await page.click('#restorePreviewConfirmBtn');
    // The page loads again on the restored data and says what was done, as a success, with the
    // safety copy as a way back in words and its folder behind a button.
    await expectRestoredNotice(
      page,
      '1 üretim kaydı ve 0 senaryo eklendi; zaten var olan 0 kayıt ve 1 senaryo atlandı. ' +
        `Ürün değerleri değişmedi. ${safetyCopySentence}`,
    );
    await expect(page.locator('#backupToastMessage')).not.toContainText('.db');
    await expect(page.locator('#backupToastFile')).toBeHidden();
    await attachShot(testInfo, page, '#backupToast', 'restored-notice.png');
    const openFolder = page.locator('#backupToastOpen');
    await expect(openFolder).toHaveText('Klasörü Aç');
    // The served page cannot open folders: the button says where the copy lies instead.
    await openFolder.click();
    await expect(page.locator('#backupToastFile')).toHaveText(
      /^Güvenlik kopyası: \/.+\/verimora-safety-[^/]+$/,
    );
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
    await expectRestoredNotice(
      page,
      'Ürün değerleri, 1 senaryo ve 1 üretim kaydı yedekteki durumla değiştirildi. ' +
        safetyCopySentence,
    );
    expect(await recordIds(page)).toEqual([recordId]);
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
});

test("on a computer running on factory values the preview says a merge keeps them, and replace takes the backup's prices", async ({
  page,
}, testInfo) => {
  // Two program starts and two page starts: on a busy machine it needs more than the usual time.
  test.slow();
  const folder = await mkdtemp(join(tmpdir(), 'verimora-backup-'));
  const oldComputer = await startFreshServe({ firstStart: false });
  try {
    // The plant's own computer: its prices saved as standards, then backed up.
    await openApp(page, oldComputer.url);
    await typeInto(page, kalcaliButPrice, '99,50');
    await page.click('#saveDefaultsBtn');
    await expect(page.locator('#standardsStatus')).toHaveText('Standartlar kayıtlı');
    await openSettings(page);
    const backupFile = await downloadBackup(page, folder);

    // The new computer has never saved product values.
    await openApp(page);
    const factoryPrice = await page.locator(kalcaliButPrice).inputValue();
    expect(factoryPrice).not.toBe('99,50');
    await openSettings(page);
    await chooseBackupFile(page, backupFile);
    await expect(page.locator('#restorePreviewOverlay')).toBeVisible();
    await expect(page.locator('#restorePreviewTitle')).toHaveText('Yedek Dosyası İncelendi');
    await expect(page.locator('#restoreModeMerge')).toBeChecked();
    const factoryNote = page.locator('#restorePreviewFactoryNote');
    await expect(factoryNote).toBeVisible();
    await expect(factoryNote).toHaveText(
      'Bu bilgisayarda kaydedilmiş ürün değeri yok: birleştirme fabrika değerlerini korur, ' +
        'yedekteki fiyatlar yüklenmez. Yedekteki fiyatları almak için ' +
        '“Mevcut verilerin yerine yükle”yi seçin.',
    );
    await expect(page.locator('#restorePreviewOwnValuesNote')).toBeHidden();
    await expect(page.locator('#restorePreviewWarning')).toHaveText(
      'İşlemden önce mevcut SQLite veritabanının otomatik güvenlik kopyası oluşturulacaktır. ' +
        'Hata oluşursa hiçbir değişiklik uygulanmaz.',
    );
    await attachShot(testInfo, page, '.restore-dialog', 'restore-preview-factory-note.png');

    // The note's link chooses the method it names; the note belongs to merge only.
    await page.click('#restorePreviewChooseReplaceBtn');
    await expect(page.locator('#restoreModeReplace')).toBeChecked();
    await expect(page.locator('#restorePreviewConfirmBtn')).toHaveClass(/danger/);
    await expect(factoryNote).toBeHidden();
    await page.click('#restorePreviewConfirmBtn');
    await page.click('#restoreReplaceConfirmBtn');
    await expectRestoredNotice(
      page,
      `Ürün değerleri, 0 senaryo ve 0 üretim kaydı yedekteki durumla değiştirildi. ${safetyCopySentence}`,
    );
    await expect(page.locator(kalcaliButPrice)).toHaveValue('99,50');
    await expect(page.locator('#standardsStatus')).toHaveText('Standartlar kayıtlı');
  } finally {
    await oldComputer.close();
    await rm(folder, { recursive: true, force: true });
  }
});

test('a damaged or foreign file shows its reason and changes nothing', async ({ page }) => {
  const folder = await mkdtemp(join(tmpdir(), 'verimora-backup-'));
  try {
    await openApp(page);
    await saveRecord(page, recordId);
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
