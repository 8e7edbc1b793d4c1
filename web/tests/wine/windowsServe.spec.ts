// The page served by verimora-serve.exe, the Windows build, under Wine: its start, a costing page, a
// shift saved and read back on the records page and in the monthly report, a workbook, and a backup
// downloaded into the Documents folder and restored. Data folders lie in a Wine profile whose name
// has Turkish letters and spaces (playwright.wine.config.ts).
import { mkdir, mkdtemp, readFile, readdir, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { wholeChickenStartFigures } from '../publishedFigures';
import { seedStore, startServe, stopServe } from '../serve';
import {
  expect,
  invoke,
  openApp,
  storedWholePrice,
  test,
  typeInto,
  waitForStored,
} from '../e2e/serve.fixture';
import { publishedDay, saveShift, showMonth } from '../e2e/shifts';
import { dataRoot, profile, windowsPath } from './winePaths';

test('the Windows server starts, names its version and serves the page without errors', async ({
  page,
}, testInfo) => {
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  await openApp(page);
  await expect(page).toHaveTitle(/Verimora PRO/);
  const info = (await invoke(page, 'app_info')) as { version: string; fileDialogs: boolean };
  expect(info.version).toMatch(/^\d+\.\d+\.\d+$/);
  expect(info.fileDialogs).toBe(false);
  const shot = testInfo.outputPath('windows-start.png');
  await page.screenshot({ path: shot });
  await testInfo.attach('windows-start.png', { path: shot, contentType: 'image/png' });
  expect(errors).toEqual([]);
});

test('the whole chicken page gives the published figures, and typed values survive a restart', async ({
  page,
}) => {
  await openApp(page);
  await expect(page.locator('#partsBody tr[data-product="Kalçalı But"] [data-revenue]')).toHaveText(
    '71,25 TL',
  );
  for (const [id, text] of Object.entries(wholeChickenStartFigures)) {
    await expect(page.locator(`#${id}`), id).toHaveText(text);
  }

  // A data folder of its own, started twice: the database and its replaced files hold on Windows.
  const dataDir = await mkdtemp(join(dataRoot, 'verimora-restart-'));
  try {
    const first = await startServe(dataDir);
    await seedStore(first.url, 'preferences.onboardingHidden', true);
    await openApp(page, first.url);
    const price = '#partsBody tr[data-product="Kalçalı But"] input[data-field="price"]';
    await typeInto(page, price, '97,35');
    await waitForStored(
      page,
      'standards.working',
      (value) => storedWholePrice(value, 'Kalçalı But') === '97,35',
    );
    await stopServe(first);
    const second = await startServe(dataDir);
    await openApp(page, second.url);
    await expect(page.locator(price)).toHaveValue('97,35');
    await stopServe(second);
    expect(await readdir(dataDir)).toContain('verimora.db');
  } finally {
    await rm(dataDir, { recursive: true, force: true });
  }
});

test('a second server on the same data folder is refused while the first holds it, and after it ends starts', async () => {
  const dataDir = await mkdtemp(join(dataRoot, 'verimora-held-'));
  try {
    const first = await startServe(dataDir);
    await expect(startServe(dataDir)).rejects.toThrow(/ended before printing its address \(1\)/);
    await stopServe(first);
    const again = await startServe(dataDir);
    await stopServe(again);
  } finally {
    await rm(dataDir, { recursive: true, force: true });
  }
});

test('a saved shift is read back on the records page and in the monthly report, and exports', async ({
  page,
}) => {
  test.slow();
  await openApp(page);
  await saveShift(page, publishedDay('11.11.2026', 'Gündüz'));

  await page.click('#dailySavedOpenBtn');
  await expect(page.locator('#dailyResultTitle')).toHaveText('11 Kasım 2026 · Gündüz');
  await expect(page.locator('#resultTotalInput')).toHaveText('1.000,000 kg');
  await expect(
    page.locator('#resultOutputsBody tr[data-product="Kalçalı But"] .gap-value'),
  ).toHaveText('+517,48 TL');
  await expect(page.locator('#resultAssessment')).toContainText(
    'Tahmini alış 112.900,00 TL, satış 143.221,05 TL',
  );

  await showMonth(page, '2026-11');
  await expect(page.locator('#monthlyResultTitle')).toHaveText('Kasım 2026');
  await expect(page.locator('#trackedOperationShifts')).toHaveText('1');
  await expect(page.locator('#trackedOperationTotalKg')).toHaveText('1.000 kg');
  await expect(page.locator('#trackedOperationPurchase')).toHaveText('112.900,00 TL');

  // The workbook is written by the Windows build's spreadsheet library, with numbers in C form.
  const downloading = page.waitForEvent('download');
  await page.locator('#reportExportXlsxBtn').click();
  const workbook = await downloading;
  expect(workbook.suggestedFilename()).toBe('Verimora Kasım 2026 vardiyaları.xlsx');
  const bytes = await readFile(await workbook.path());
  expect(bytes.subarray(0, 2).toString('latin1')).toBe('PK');
});

test('a backup downloaded into the Documents folder restores a deleted shift', async ({ page }) => {
  test.slow();
  const backups = join(profile, 'Belgeler', 'Verimora PRO Yedekleri');
  await mkdir(backups, { recursive: true });
  await openApp(page);
  await saveShift(page, publishedDay('12.11.2026', 'Gece'));
  const [saved] = (await invoke(page, 'records_list', {
    from: '2026-11-01',
    to: '2026-11-30',
  })) as { id: string }[];
  expect(saved).toBeDefined();

  await page.click('#headerSettingsBtn');
  const downloading = page.waitForEvent('download');
  await page.click('#backupCreateBtn');
  const download = await downloading;
  const backupFile = join(backups, download.suggestedFilename());
  await download.saveAs(backupFile);
  await expect(page.locator('#backupToastTitle')).toHaveText('Yedek başarıyla kaydedildi');
  const document = JSON.parse(await readFile(backupFile, 'utf8')) as { records: { id: string }[] };
  expect(document.records.map((record) => record.id)).toEqual([saved?.id]);

  await invoke(page, 'record_delete', { id: saved?.id });
  const chooser = page.waitForEvent('filechooser');
  await page.click('#backupRestoreBtn');
  await (await chooser).setFiles(backupFile);
  await expect(page.locator('#restorePreviewOverlay')).toBeVisible();
  await expect(page.locator('#restorePreviewDailyCount')).toHaveText('1');
  await page.click('#restorePreviewConfirmBtn');
  await expect(page.locator('#backupToastTitle')).toHaveText('Geri yükleme tamamlandı', {
    timeout: 60_000,
  });
  await expect(page.locator('#backupToastMessage')).toContainText('1 üretim kaydı');
  // The safety copy lies in the data folder, its Windows path with the profile's letters intact.
  await page.click('#backupToastOpen');
  await expect(page.locator('#backupToastFile')).toHaveText(
    new RegExp(
      `^Güvenlik kopyası: ${windowsPath(profile).replace(/\\/g, '\\\\')}\\\\AppData\\\\Local\\\\verimora-e2e-[^\\\\]+\\\\verimora-safety-[^\\\\]+$`,
    ),
  );
  const listed = (await invoke(page, 'records_list', {
    from: '2026-11-01',
    to: '2026-11-30',
  })) as { id: string }[];
  expect(listed.map((record) => record.id)).toEqual([saved?.id]);
});
