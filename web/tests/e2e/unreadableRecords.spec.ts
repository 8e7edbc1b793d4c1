import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { expect, openApp, seedStore, startServe, stopServe, test } from './serve.fixture';
import { showMonth } from './shifts';

// A served database can still hold a shift no command would keep (another tool wrote it). Its
// month, year and day must show every other shift and name it, never refuse to open.

const run = promisify(execFile);
const goodId = '5b1e2c3d-4f5a-4b6c-8d7e-9f0a1b2c3d4e';
const badId = '6c2f3d4e-5a6b-4c7d-8e9f-0a1b2c3d4e5f';
const notice =
  'Okunamayan kayıt toplamlara katılmadı: 4 Temmuz 2026 Akşam (özetteki "wholeKg" bir sayı değil).';

interface SavedShift {
  readonly summary: Record<string, unknown>;
  readonly payload: Record<string, unknown>;
}

/** A shift exactly as the page saves it, shared with the host's tests. */
async function savedShift(): Promise<SavedShift> {
  const file = resolve(import.meta.dirname, '../../../host/tests/data/saved_shift.json');
  return (JSON.parse(await readFile(file, 'utf8')) as { record: SavedShift }).record;
}

async function invoke(url: string, name: string, args: object): Promise<unknown> {
  const response = await fetch(new URL('/__host/invoke', url), {
    method: 'POST',
    headers: { Origin: new URL(url).origin, 'Content-Type': 'application/json' },
    body: JSON.stringify({ name, args }),
  });
  const reply = (await response.json()) as { ok: boolean; result?: unknown; error?: string };
  if (!reply.ok) throw new Error(`${name}: ${reply.error ?? String(response.status)}`);
  return reply.result;
}

const sqlText = (text: string): string => `'${text.replaceAll("'", "''")}'`;

/** Writes a row into the stopped server's database as another tool would, past the commands. */
async function insertRecordRaw(database: string, shift: SavedShift): Promise<void> {
  const sql =
    'INSERT INTO records (id, date, shift, created_at, summary, payload) VALUES (' +
    [badId, '2026-07-04', 'Akşam', '2026-07-04T18:00:00.000Z']
      .concat([JSON.stringify(shift.summary), JSON.stringify(shift.payload)])
      .map(sqlText)
      .join(', ') +
    ');';
  try {
    await run('sqlite3', [database, sql]);
  } catch (error) {
    throw new Error('the sqlite3 command could not write the row (apt install sqlite3)', {
      cause: error,
    });
  }
}

test('a shift that cannot be read leaves its month, year and day showing the others', async ({
  page,
}) => {
  // Two server starts and three views: more than the default time on a busy machine.
  test.slow();
  const dataDir = await mkdtemp(join(tmpdir(), 'verimora-unreadable-'));
  try {
    const shift = await savedShift();
    const first = await startServe(dataDir);
    try {
      await seedStore(first.url, 'preferences.onboardingHidden', true);
      await invoke(first.url, 'records_save', {
        id: goodId,
        date: '2026-07-04',
        shift: 'Gündüz',
        summary: shift.summary,
        payload: shift.payload,
      });
    } finally {
      await stopServe(first);
    }
    await insertRecordRaw(join(dataDir, 'verimora.db'), {
      summary: { ...shift.summary, wholeKg: 'abc' },
      payload: shift.payload,
    });
    const served = await startServe(dataDir);
    try {
      await openApp(page, served.url);

      await showMonth(page, '2026-07');
      await expect(page.locator('#monthlyResultMonthText')).toHaveText('Temmuz 2026');
      await expect(page.locator('#monthlyUnreadableNotice')).toHaveText(notice);
      await expect(page.locator('#monthlyUnreadableNotice')).toHaveAttribute('role', 'status');
      await expect(page.locator('#monthlyResultsBody tr')).toHaveCount(1);
      await expect(page.locator('#monthlyResultsBody tr td').nth(1)).toHaveText('Gündüz');
      await expect(page.locator('#trackedOperationShifts')).toHaveText('1');
      await expect(page.locator('#monthlyResultEmpty')).toBeHidden();

      await page.click('#yearlyReportTab');
      const year = page.locator('#yearlyResultYear');
      await year.fill('2026');
      await year.press('Enter');
      await expect(page.locator('#yearlyResultTitle')).toHaveText('2026 Yıllık Rapor');
      await expect(year).toHaveValue('2026');
      await expect(page.locator('#yearlyUnreadableNotice')).toHaveText(notice);
      await expect(page.locator('#yearlyResultEmpty')).toBeHidden();

      await page.click('#trackingResultsTab');
      await page.click('#dailyResultDateButton');
      while ((await page.locator('#recordCalendarMonth').textContent()) !== 'Temmuz 2026') {
        await page.click('#recordCalendarNext');
      }
      await page.click('#recordCalendarDays [data-date="2026-07-04"]');
      await expect(page.locator('#dailyResultReport')).toBeVisible();
      await expect(page.locator('#resultShift')).toHaveText('Gündüz');
      await expect(page.locator('#recordsUnreadableNotice')).toHaveText(notice);
    } finally {
      await stopServe(served);
    }
  } finally {
    await rm(dataDir, { recursive: true, force: true });
  }
});

test('a backup holding a shift no report can compute with is refused at the preview', async ({
  page,
}) => {
  const folder = await mkdtemp(join(tmpdir(), 'verimora-unreadable-backup-'));
  try {
    const shift = await savedShift();
    const document = (summary: Record<string, unknown>) => ({
      format: 'verimora-pro-yedek',
      formatVersion: 1,
      programVersion: '1.0.0',
      createdAt: '2026-12-14T08:30:00.125Z',
      values: { 'standards.working': null, 'standards.saved': null },
      scenarios: [],
      records: [
        {
          id: badId,
          date: '2026-07-04',
          shift: 'Akşam',
          createdAt: '2026-07-04T18:00:00.000Z',
          summary,
          payload: shift.payload,
        },
      ],
    });
    const cases = [
      [
        'harfli.json',
        JSON.stringify(document({ ...shift.summary, wholeKg: 'abc' })),
        'Yedek dosyası açılamadı: 1. kayıt (2026-07-04 Akşam): özetteki "wholeKg" bir sayı değil. Hiçbir şey değiştirilmedi.',
      ],
      [
        'buyuk.json',
        JSON.stringify(document({ ...shift.summary, profit: 1 }), null, 1).replace(
          '"profit": 1',
          '"profit": 1e309',
        ),
        'satırdaki 1e309 sayısı okunamayacak kadar büyük',
      ],
    ] as const;

    await openApp(page);
    await page.click('#headerSettingsBtn');
    await expect(page.locator('#settingsOverlay')).toBeVisible();
    for (const [name, text, reason] of cases) {
      const file = join(folder, name);
      await writeFile(file, text);
      const chooser = page.waitForEvent('filechooser');
      await page.click('#backupRestoreBtn');
      await (await chooser).setFiles(file);
      await expect(page.locator('#backupStatus')).toHaveClass(/error/);
      await expect(page.locator('#backupStatus')).toContainText(reason);
      await expect(page.locator('#restorePreviewOverlay')).toBeHidden();
    }
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
});
