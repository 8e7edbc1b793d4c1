import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { expect, openApp, seedStore, startServe, stopServe, test, typeInto } from './serve.fixture';
import { pausePostgres } from '../postgres';
import { servedHost, type RunningServe } from '../serve';
import { onSharedServer } from './sharedComputers';
import { publishedDay, saveShift, showMonth } from './shifts';

// Two computers on one shared PostgreSQL server, each a verimora-serve with its own data folder:
// what one saves shows on the other without a reload, and an outage is named, then forgotten.

test.describe.configure({ mode: 'serial', timeout: 120_000 });

const shared = onSharedServer();
const computer = shared.computer;

async function savedShift(): Promise<{ summary: object; payload: object }> {
  const file = resolve(import.meta.dirname, '../../../host/tests/data/saved_shift.json');
  const { record } = JSON.parse(await readFile(file, 'utf8')) as {
    record: { summary: object; payload: object };
  };
  return { summary: record.summary, payload: record.payload };
}

/** The shared fixture's first correction and the summary it leaves, to correct a shift as another computer. */
async function fixtureCorrection(): Promise<{ correction: object; summary: object }> {
  const file = resolve(import.meta.dirname, '../../../host/tests/data/saved_shift.json');
  const { record } = JSON.parse(await readFile(file, 'utf8')) as {
    record: { summary: object; payload: { corrections: object[] } };
  };
  return { correction: record.payload.corrections[0] ?? {}, summary: record.summary };
}

test('a shift saved on one computer shows in the other’s open monthly report, and an outage is named', async ({
  page,
}) => {
  const office = await computer('Merkez Tesis');
  const floor = await computer('Merkez Tesis');
  const shift = await savedShift();
  const save = (serve: RunningServe, id: string, date: string) =>
    servedHost(serve.url).invoke('records_save', { id, date, shift: 'Gündüz', ...shift });
  await save(floor, '7c0e1a2b-3c4d-4e5f-8a6b-7c8d9e0f1a2b', '2026-11-02');

  await openApp(page, office.url);
  await page.click('#trackingMonthlyTab');
  await page.click('#monthlyReportTab');
  // The office opens on the floor's latest shift and its month.
  await expect(page.locator('#monthlyResultTitle')).toHaveText('Kasım 2026');
  await expect(page.locator('#monthlyResultsBody tr')).toHaveCount(1);

  await save(floor, '8d1f2b3c-4d5e-4f6a-9b7c-8d9e0f1a2b3c', '2026-11-03');
  await expect(
    page.locator('#monthlyResultsBody tr'),
    'the floor’s new shift in the office',
  ).toHaveCount(2, { timeout: 15_000 });
  await expect(page.locator('#trackedOperationShifts')).toHaveText('2');
  await expect(page.locator('#sharedServerStatus')).toBeHidden();

  const restart = await pausePostgres(shared.server());
  await expect(page.locator('#sharedServerStatus')).toBeVisible({ timeout: 15_000 });
  await expect(page.locator('#sharedServerStatus')).toContainText('Sunucuya ulaşılamıyor');
  await restart();
  await expect(page.locator('#sharedServerStatus')).toBeHidden({ timeout: 15_000 });
  await save(floor, '9e2a3c4d-5e6f-4a7b-8c8d-9e0f1a2b3c4d', '2026-11-04');
  await expect(page.locator('#monthlyResultsBody tr')).toHaveCount(3, { timeout: 15_000 });

  // The office looks at a shift the floor then deletes: the record says so instead of failing.
  await page.click('#monthlyResultsBody tr[data-id="9e2a3c4d-5e6f-4a7b-8c8d-9e0f1a2b3c4d"]');
  await expect(page.locator('#dailyResultTitle')).toHaveText('4 Kasım 2026 · Gündüz');
  await servedHost(floor.url).invoke('record_delete', {
    id: '9e2a3c4d-5e6f-4a7b-8c8d-9e0f1a2b3c4d',
  });
  await expect(page.locator('#dailyResultTitle')).toHaveText(
    'Bu kayıt artık bulunmuyor; silinmiş olabilir.',
    { timeout: 15_000 },
  );
});

test('a shift saved while the server is away waits on this computer, marked, and arrives once when it is back', async ({
  page,
}) => {
  const floor = await computer('Merkez Tesis');
  const office = await computer('Merkez Tesis');
  await openApp(page, floor.url);
  const restart = await pausePostgres(shared.server());
  await expect(page.locator('#sharedServerStatus')).toContainText('Sunucuya ulaşılamıyor', {
    timeout: 15_000,
  });

  await saveShift(
    page,
    publishedDay('12.11.2026', 'Gece'),
    undefined,
    'Kayıt bu bilgisayarda saklandı, gönderilmeyi bekliyor:',
  );
  await expect(page.locator('#sharedServerStatus')).toContainText(
    '1 vardiya gönderilmeyi bekliyor',
  );
  await showMonth(page, '2026-11');
  const waitingRow = page.locator('#monthlyResultsBody tr.waiting');
  await expect(waitingRow).toHaveCount(1);
  await expect(waitingRow.locator('.waiting-mark')).toHaveText('gönderilmeyi bekliyor');
  await expect(page.locator('#monthlyUnreadableNotice')).toContainText(
    'Yalnızca bu bilgisayarda gönderilmeyi bekleyen vardiyalar gösteriliyor.',
  );
  // Deleting needs the server; the refusal says so and nothing changes.
  const officeHost = servedHost(office.url);
  await expect(
    servedHost(floor.url).invoke('record_delete', { id: '8d1f2b3c-4d5e-4f6a-9b7c-8d9e0f1a2b3c' }),
  ).rejects.toThrow('Silme, sunucuya yeniden ulaşıldığında yapılabilir.');

  await restart();
  await expect(page.locator('#sharedServerStatus')).toBeHidden({ timeout: 15_000 });
  await expect(waitingRow, 'the mark goes once the shift is sent').toHaveCount(0, {
    timeout: 15_000,
  });
  await expect(page.locator('#dailySavedText')).toContainText(
    'Kayıt saklandı ve sunucuya gönderildi: 12 Kasım 2026 · Gece',
  );
  const month = (await officeHost.invoke('records_month', { year: 2026, month: 11 })) as {
    records: { date: string; shift: string; waiting?: boolean }[];
  };
  const night = month.records.filter(
    (record) => record.date === '2026-11-12' && record.shift === 'Gece',
  );
  expect(night, 'the waiting shift reached the server exactly once').toHaveLength(1);
  expect(night[0]?.waiting).toBeUndefined();
});

test('a correction of a shift another computer corrected first is refused, and the shift shown as it now is', async ({
  page,
}) => {
  const office = await computer('Merkez Tesis');
  const floor = await computer('Merkez Tesis');
  const shift = await savedShift();
  const id = 'ae3b4d5e-6f7a-4b8c-9d0e-1f2a3b4c5d6e';
  await servedHost(floor.url).invoke('records_save', {
    id,
    date: '2026-12-07',
    shift: 'Gece',
    ...shift,
  });

  await openApp(page, office.url);
  await page.click('#trackingResultsTab');
  await expect(page.locator('#dailyResultTitle')).toHaveText('7 Aralık 2026 · Gece');
  await page.click('#correctPurchasePriceBtn');
  await expect(page.locator('#purchaseCorrectionOverlay')).toBeVisible();
  await page.fill('#purchaseCorrectionWhole', '98,00');

  // Meanwhile the floor corrects the same shift.
  const { correction, summary } = await fixtureCorrection();
  await servedHost(floor.url).invoke('record_correct_purchase', {
    id,
    correction,
    summary,
    expectedVersion: 2,
  });

  await page.click('#purchaseCorrectionSaveBtn');
  await expect(page.locator('#purchaseCorrectionError')).toHaveText(
    'Bu kayıt başka bir bilgisayarda değiştirildi. Kayıt şimdiki hâliyle gösteriliyor; düzeltmeyi yeniden girin.',
  );
  const kept = (await servedHost(office.url).invoke('record_get', { id })) as {
    payload: { corrections: unknown[] };
    version: number;
  };
  expect([kept.version, kept.payload.corrections.length]).toEqual([3, 2]);
  // Entered again over the shift as it now is, the correction is kept.
  await page.fill('#purchaseCorrectionWhole', '98,00');
  await page.click('#purchaseCorrectionSaveBtn');
  await expect(page.locator('#purchaseCorrectionOverlay')).toBeHidden();
  const after = (await servedHost(office.url).invoke('record_get', { id })) as { version: number };
  expect(after.version).toBe(4);
});

test('the saved standards are the server’s, the working values stay on each computer', async () => {
  const office = await computer('Merkez Tesis');
  const floor = await computer('İkinci Tesis');
  const saved = { version: 1, values: { whole: { buyPrice: '101,50' } } };
  await servedHost(office.url).invoke('store_put', {
    key: 'standards.saved',
    value: saved,
    expectedVersion: 0,
  });
  await servedHost(office.url).invoke('store_put', {
    key: 'standards.working',
    value: { version: 1, values: { whole: { buyPrice: '99,00' } } },
  });
  const read = (await servedHost(floor.url).invoke('store_read', { key: 'standards.saved' })) as {
    value: unknown;
    version: number;
  };
  expect(read.value).toEqual(saved);
  // A write from a reading older than the office's is answered with what the office stored.
  const stale = (await servedHost(floor.url).invoke('store_put', {
    key: 'standards.saved',
    value: { version: 1, values: { whole: { buyPrice: '97,00' } } },
    expectedVersion: 0,
  })) as { conflict?: boolean; value?: unknown };
  expect(stale).toMatchObject({ conflict: true, value: saved });
  expect(await servedHost(floor.url).invoke('store_get', { key: 'standards.working' })).toBeNull();
});

test('saving standards while the server is away is refused and said, and nothing is kept to send later', async ({
  page,
}) => {
  const office = await computer('Merkez Tesis');
  const host = servedHost(office.url);
  const savedVersion = async (): Promise<number> =>
    ((await host.invoke('store_read', { key: 'standards.saved' })) as { version: number }).version;
  await openApp(page, office.url);
  const before = await savedVersion();
  await typeInto(
    page,
    '#partsBody tr[data-product="Kalçalı But"] input[data-field="price"]',
    '99,00',
  );
  const restart = await pausePostgres(shared.server());
  await expect(page.locator('#sharedServerStatus')).toContainText('Sunucuya ulaşılamıyor', {
    timeout: 15_000,
  });
  await page.click('#saveDefaultsBtn');
  const status = page.locator('#standardsStatus');
  await expect(status).toHaveText('Kaydedilmedi: sunucuya ulaşılamıyor');
  await expect(status).toHaveAttribute(
    'title',
    /^Sunucuya ulaşılamıyor; standartlar kaydedilmedi: .*Sunucuya yeniden ulaşıldığında tekrar kaydedin\.$/u,
  );
  await restart();
  await expect(page.locator('#sharedServerStatus')).toBeHidden({ timeout: 15_000 });
  expect(await savedVersion(), 'the refused standards were not sent once the server was back').toBe(
    before,
  );
  await page.click('#saveDefaultsBtn');
  await expect(status).toHaveText('Standartlar kayıtlı');
  expect(await savedVersion()).toBeGreaterThan(before);
});

test('a computer’s own records move to the server as a merge, counted first and reported after', async ({
  page,
}) => {
  const shift = await savedShift();
  const folder = await mkdtemp(join(tmpdir(), 'verimora-moving-'));
  // The records it kept before it joined the server.
  const alone = await startServe(folder);
  for (const [id, date] of [
    ['d4e5f6a7-b8c9-4dae-8f01-2b3c4d5e6f7a', '2026-10-01'],
    ['e5f6a7b8-c9da-4ebf-9012-3c4d5e6f7a8b', '2026-10-02'],
  ] as const) {
    await servedHost(alone.url).invoke('records_save', { id, date, shift: 'Gündüz', ...shift });
  }
  await servedHost(alone.url).invoke('scenario_save', {
    id: 'f6a7b8c9-daeb-4fc0-a123-4d5e6f7a8b9c',
    name: 'Ekim fiyatları',
    payload: { whole: { buyPrice: '103,00' } },
  });
  await seedStore(alone.url, 'preferences.onboardingHidden', true);
  await stopServe(alone);
  const joined = await computer('Merkez Tesis', folder);
  // One of them reached the server before, from a backup carried by hand.
  await servedHost(joined.url).invoke('records_save', {
    id: 'd4e5f6a7-b8c9-4dae-8f01-2b3c4d5e6f7a',
    date: '2026-10-01',
    shift: 'Gündüz',
    ...shift,
  });

  await openApp(page, joined.url);
  await page.click('#headerSettingsBtn');
  await page.click('#dataLocationMoveBtn');
  await expect(page.locator('#dataLocationMoveStatus')).toHaveText(
    'Bu bilgisayarda 2 kayıt ve 1 kayıtlı hesap var. Sunucuya 1 kayıt ve 1 hesap eklenecek; sunucuda olanlar atlanır, hiçbir şey silinmez.',
  );
  await page.click('#dataLocationMoveConfirmBtn');
  await expect(page.locator('#dataLocationMoveStatus')).toHaveText(
    'Taşındı: 1 kayıt ve 1 hesap sunucuya eklendi; 1 kayıt ve 0 hesap zaten sunucuda olduğu için atlandı.',
  );
  const other = await computer('Merkez Tesis');
  const october = (await servedHost(other.url).invoke('records_list', {
    from: '2026-10-01',
    to: '2026-10-31',
  })) as { id: string }[];
  expect(october.map((record) => record.id)).toEqual([
    'd4e5f6a7-b8c9-4dae-8f01-2b3c4d5e6f7a',
    'e5f6a7b8-c9da-4ebf-9012-3c4d5e6f7a8b',
  ]);
  const scenarios = (await servedHost(other.url).invoke('scenarios_list')) as { name: string }[];
  expect(scenarios.map((scenario) => scenario.name)).toContain('Ekim fiyatları');
  // Moving again finds nothing to add.
  await page.click('#dataLocationMoveBtn');
  await expect(page.locator('#dataLocationMoveStatus')).toHaveText(
    'Bu bilgisayardaki 2 kaydın ve 1 hesabın hepsi sunucuda var; taşınacak bir şey yok.',
  );
});

test('a backup of this plant from the server brings a deleted shift back, after a question naming the server', async ({
  page,
}) => {
  const plant = 'Yedek Tesis';
  const office = await computer(plant);
  const shift = await savedShift();
  const kept = 'b7c8d9e0-f1a2-4b3c-8d4e-5f6a7b8c9d0e';
  const deleted = 'c8d9e0f1-a2b3-4c4d-9e5f-6a7b8c9d0e1f';
  for (const [id, date] of [
    [kept, '2026-09-01'],
    [deleted, '2026-09-02'],
  ] as const) {
    await servedHost(office.url).invoke('records_save', { id, date, shift: 'Gündüz', ...shift });
  }
  // Another plant's shift stays out of this plant's backup.
  const elsewhere = await computer('Başka Tesis');
  await servedHost(elsewhere.url).invoke('records_save', {
    id: 'd9e0f1a2-b3c4-4d5e-8f6a-7b8c9d0e1f2a',
    date: '2026-09-03',
    shift: 'Gece',
    ...shift,
  });

  await openApp(page, office.url);
  await page.click('#headerSettingsBtn');
  await expect(page.locator('#backupScopeField')).toBeVisible();
  await expect(page.locator('#backupScopeSelect option')).toHaveText([plant, 'Tüm tesisler']);
  const folder = await mkdtemp(join(tmpdir(), 'verimora-shared-backup-'));
  const downloading = page.waitForEvent('download');
  await page.click('#backupCreateBtn');
  const file = join(folder, (await downloading).suggestedFilename());
  await (await downloading).saveAs(file);
  const backup = JSON.parse(await readFile(file, 'utf8')) as {
    source: { plant: string; allPlants: boolean; database: string };
    records: { id: string; plant: string }[];
  };
  expect(backup.source).toMatchObject({
    plant,
    allPlants: false,
    database: shared.server().database,
  });
  expect(backup.records.map((record) => record.id).sort()).toEqual([kept, deleted].sort());
  expect(JSON.stringify(backup)).not.toContain(shared.server().password);

  await servedHost(office.url).invoke('record_delete', { id: deleted });
  const chooser = page.waitForEvent('filechooser');
  await page.click('#backupRestoreBtn');
  await (await chooser).setFiles(file);
  await expect(page.locator('#restorePreviewOverlay')).toBeVisible();
  await expect(page.locator('#restorePreviewSource')).toHaveText(
    `Kaynak: ${shared.server().host}:${String(shared.server().port)} sunucusu, "${shared.server().database}" veritabanı · ${plant} tesisi`,
  );
  await page.click('#restorePreviewConfirmBtn');
  await expect(page.locator('#restoreServerOverlay')).toBeVisible();
  await expect(page.locator('#restoreServerDescription')).toHaveText(
    `Yedek, ${shared.server().host}:${String(shared.server().port)} sunucusundaki "${shared.server().database}" veritabanına geri yüklenecek.`,
  );
  await expect(page.locator('#restoreServerScope')).toHaveText(
    `"${plant}" tesisinin üretim kayıtları yedekteki yeni kayıtlarla birleştirilecek; sunucuda zaten olan kayıtlar atlanır.`,
  );
  await page.click('#restoreServerConfirmBtn');
  await expect(page.locator('#backupToastTitle')).toHaveText('Geri yükleme tamamlandı', {
    timeout: 30_000,
  });
  await expect(page.locator('#backupToastMessage')).toContainText(
    '1 üretim kaydı ve 0 senaryo eklendi; zaten var olan 1 kayıt',
  );
  const september = (await servedHost(office.url).invoke('records_list', {
    from: '2026-09-01',
    to: '2026-09-30',
  })) as { id: string }[];
  expect(september.map((record) => record.id)).toEqual([kept, deleted]);
  await rm(folder, { recursive: true, force: true });
});
