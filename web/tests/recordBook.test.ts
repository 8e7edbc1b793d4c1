import { execFile } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeEach, describe, expect, it } from 'vitest';
import { monthlyReportFigures } from '../logic/tracking/monthlyReportFigures';
import { shiftsExportTable } from '../logic/tracking/exportTables';
import { RecordBook, unreadableNotice } from '../logic/records/recordBook';
import { hostSource } from '../logic/records/hostSource';
import type { MonthOfYear } from '../logic/records/model';
import { sampleSource } from '../logic/records/sampleSource';
import { readSavedShift } from '../logic/records/savedShift';
import type { SavedShift, ShiftSummary } from '../logic/records/savedShiftModel';
import { formatGapValue, savedShiftGap } from '../logic/records/yieldGap';
import { monthFacts, yearlyCardViews, yearSums, yearTable } from '../logic/tracking/yearlyFigures';
import { servedHost, startFreshServe, startServe, stopServe, type FreshServe } from './serve';
import shared from '../../host/tests/data/saved_shift.json';
import { viewsById } from './shownFigures';
import { monthlyFigureIds } from '../logic/tracking/monthlyReport.ids';
import { yearlyCardIds } from '../logic/tracking/yearlyReport.ids';
import type { MonthlyReportFigures } from '../logic/tracking/monthlyReportFigures';

// The book over the real host: each test gets its own verimora-serve and data folder.
let serve: FreshServe | null = null;
beforeEach(async () => {
  await serve?.close();
  serve = await startFreshServe({ firstStart: true });
});
afterAll(async () => {
  await serve?.close();
});

/** The host of this test's server, noting every command sent to it. */
function host(): ReturnType<typeof servedHost> {
  if (serve === null) throw new Error('no server started');
  return servedHost(serve.url);
}

/** The figures as the page shows them, keyed by element id. */
const shown = (figures: MonthlyReportFigures) => viewsById(figures.figures, monthlyFigureIds);
const cardTexts = (sums: ReturnType<typeof yearSums>) =>
  viewsById(yearlyCardViews(sums), yearlyCardIds).texts;

const newBook = (served = host()): RecordBook => new RecordBook(hostSource(served), sampleSource);

let counter = 0;
const nextId = (): string => `00000000-0000-4000-8000-${String(++counter).padStart(12, '0')}`;

// A shift's full description as the page saves it, shared with the host's tests.
const fixturePayload = shared.record.payload as unknown as SavedShift;
// One the host keeps but the page cannot value: its standards hold nothing.
const unvaluedPayload = { ...fixturePayload, standards: {} } as unknown as SavedShift;

// An undefined member is left out of the summary sent, as a summary written before it existed.
type Change = { readonly [Name in keyof ShiftSummary]?: ShiftSummary[Name] | undefined };

function summary(change: Change = {}): ShiftSummary {
  return {
    method: 2,
    inputKg: '1000',
    wholeKg: '700',
    backlessKg: '300',
    score: 90,
    customer: 'Merkez Bayi',
    crew: 'A Ekibi',
    corrected: false,
    purchase: '112900',
    revenue: '143221.05',
    labor: '4456.89',
    expense: '5224.37',
    profit: '25096.68',
    yieldGap: '0',
    yieldGapExact: true,
    ...change,
  } as ShiftSummary;
}

type Saved = [date: string, shift: 'Gündüz' | 'Akşam', change?: Change, payload?: SavedShift];

async function saveInto(book: RecordBook, shifts: readonly Saved[]): Promise<string[]> {
  const ids: string[] = [];
  for (const [date, shift, change, payload] of shifts) {
    const id = nextId();
    ids.push(id);
    await book.save({
      id,
      date,
      shift,
      summary: summary(change),
      payload: payload ?? fixturePayload,
    });
  }
  return ids;
}

async function bookWith(shifts: readonly Saved[]): Promise<{ book: RecordBook; ids: string[] }> {
  const book = newBook();
  return { book, ids: await saveInto(book, shifts) };
}

const kinds = (months: readonly MonthOfYear[]): string =>
  months.map((month) => (month.sample ? 's' : 'S')).join('');
const sources = async (book: RecordBook, year: number): Promise<string> =>
  kinds(await book.year(year));

describe('how the sample year and saved shifts combine', () => {
  it('shows the sample in every month of 2025 until a shift is saved in it', async () => {
    const { book } = await bookWith([]);
    expect(await sources(book, 2025)).toBe('ssssssssssss');
    expect((await book.month(2025, 9)).shifts).toHaveLength(23);
    expect(await book.reportYears()).toEqual([2025]);

    const [id] = await saveInto(book, [['2025-10-15', 'Akşam']]);
    expect(await sources(book, 2025)).toBe('sssssssssSss');
    const october = await book.month(2025, 9);
    expect(october.shifts.map((shift) => [shift.date, shift.sample])).toEqual([
      ['2025-10-15', false],
    ]);
    // The sample shift of that month steps aside; other months keep theirs.
    expect(await book.day('2025-10-01')).toEqual([]);
    expect((await book.day('2025-11-03'))[0]?.sample).toBe(true);

    await book.remove(id ?? '');
    expect(await sources(book, 2025)).toBe('ssssssssssss');
    expect((await book.day('2025-10-01'))[0]?.shift).toBe('Akşam');
  });

  it('offers every year that holds a saved shift and lists a day in saving order', async () => {
    const { book, ids } = await bookWith([
      ['2027-03-02', 'Gündüz'],
      ['2026-11-11', 'Akşam'],
      ['2026-11-11', 'Akşam'],
    ]);
    expect(await book.reportYears()).toEqual([2025, 2026, 2027]);
    expect((await book.day('2026-11-11')).map((shift) => shift.id)).toEqual([ids[1], ids[2]]);
    expect(await sources(book, 2026)).toBe('SSSSSSSSSSSS');
    expect((await book.month(2026, 0)).shifts).toEqual([]);
  });

  it('reads again after a change, so a second book sees the first one’s save', async () => {
    const served = host();
    const reader = newBook(served);
    const writer = newBook(served);
    expect((await reader.month(2026, 10)).shifts).toEqual([]);
    let told = 0;
    reader.onChange(() => (told += 1));
    await saveInto(writer, [['2026-11-11', 'Gündüz']]);
    // Each page redraws from its own book, which a save through it refreshes.
    expect(told).toBe(0);
    await reader.remove(nextId());
    expect(told).toBe(1);
    expect((await reader.month(2026, 10)).shifts).toHaveLength(1);
  });
});

const run = promisify(execFile);
const sqlText = (text: string): string => `'${text.replaceAll("'", "''")}'`;

describe('a saved shift that cannot be read', () => {
  it('is set aside and named, and its month shows the others, never the sample', async () => {
    // Written past the commands, as another tool would: no command keeps such a summary.
    const dataDir = await mkdtemp(join(tmpdir(), 'verimora-book-'));
    const first = await startServe(dataDir);
    const [good] = await saveInto(newBook(servedHost(first.url)), [['2025-07-04', 'Gündüz']]);
    await stopServe(first);
    const bad = [nextId(), nextId()];
    const rows = [
      [bad[0], '2025-07-04', 'Akşam', summary({ wholeKg: 'abc' })],
      [bad[1], '2025-08-01', 'Akşam', summary({ score: 101 })],
    ] as const;
    const sql = rows
      .map(
        ([id, date, shift, kept]) =>
          `INSERT INTO records (id, date, shift, created_at, summary, payload) VALUES (${[
            id ?? '',
            date,
            shift,
            `${date}T18:00:00.000Z`,
            JSON.stringify(kept),
            JSON.stringify(fixturePayload),
          ]
            .map(sqlText)
            .join(', ')});`,
      )
      .join(' ');
    await run('sqlite3', [join(dataDir, 'verimora.db'), sql]);
    const served = await startServe(dataDir);
    try {
      const book = newBook(servedHost(served.url));
      const july = await book.month(2025, 6);
      expect(july.sample).toBe(false);
      expect(july.shifts.map((shown) => shown.id)).toEqual([good]);
      expect(july.unreadable).toEqual([
        {
          id: bad[0],
          date: '2025-07-04',
          shift: 'Akşam',
          reason: 'özetteki "wholeKg" bir sayı değil',
        },
      ]);
      expect((await book.day('2025-07-04')).map((shown) => shown.id)).toEqual([good]);
      // A month holding only such a shift is a saved month without readable shifts.
      const august = await book.month(2025, 7);
      expect([august.sample, august.shifts, august.unreadable.length]).toEqual([false, [], 1]);
      expect(await sources(book, 2025)).toBe('ssssssSSssss');
      const year = await book.year(2025);
      expect(year[6]).toMatchObject({ sums: { shifts: 1 }, unreadable: july.unreadable });
    } finally {
      await stopServe(served);
      await rm(dataDir, { recursive: true, force: true });
    }
  });

  it('has no yield gap value when its payload cannot be valued, and the month still opens', async () => {
    // Saved before the summary kept its value, with a payload that holds nothing to value.
    const { book, ids } = await bookWith([
      ['2026-07-04', 'Gündüz', { yieldGap: undefined, yieldGapExact: undefined }, unvaluedPayload],
    ]);
    const { shifts } = await book.month(2026, 6);
    expect(shifts.map((shift) => [shift.id, shift.gap])).toEqual([[ids[0], null]]);
  });

  it('is named in one notice line with its long date, shift and reason', () => {
    const at = (date: string, shift: string, reason: string) => ({
      id: nextId(),
      date,
      shift,
      reason,
    });
    expect(unreadableNotice([])).toBeNull();
    expect(unreadableNotice([at('2026-07-04', 'Akşam', 'özetteki "wholeKg" bir sayı değil')])).toBe(
      'Okunamayan kayıt toplamlara katılmadı: 4 Temmuz 2026 Akşam (özetteki "wholeKg" bir sayı değil).',
    );
    expect(
      unreadableNotice([
        at('2026-07-04', 'Akşam', 'özetteki "wholeKg" bir sayı değil'),
        at('2026-07-05', 'Gece', 'özetteki "score" 0 ile 100 arasında olmalı'),
      ]),
    ).toBe(
      'Okunamayan 2 kayıt toplamlara katılmadı: 4 Temmuz 2026 Akşam (özetteki "wholeKg" bir sayı değil); 5 Temmuz 2026 Gece (özetteki "score" 0 ile 100 arasında olmalı).',
    );
  });
});

describe('reading only what is shown', () => {
  it('reads a month in one answer with its sums, a year as its sums, and nothing twice', async () => {
    const served = host();
    const book = newBook(served);
    await book.month(2026, 1);
    await book.day('2026-02-11');
    await book.year(2026);
    await book.month(2026, 10);
    await book.year(2026);
    await book.month(2025, 9);
    expect(served.calls).toEqual([
      'records_month',
      'records_month_totals',
      'records_month',
      'records_month',
    ]);
  });
});

const november: readonly Saved[] = [
  ['2026-11-02', 'Gündüz', { score: 96 }],
  [
    '2026-11-02',
    'Gündüz',
    {
      inputKg: '500.5',
      wholeKg: '400.5',
      backlessKg: '100',
      score: 70,
      customer: '',
      purchase: '60000.10',
      revenue: '58000',
      labor: '2000',
      expense: '2500.25',
      profit: '-4500.35',
    },
  ],
  ['2026-11-20', 'Gündüz', { score: null }],
];

async function figuresOf(shifts: readonly Saved[], today: string, month = 10) {
  const { book, ids } = await bookWith(shifts);
  return { figures: monthlyReportFigures(await book.month(2026, month), today), ids };
}

describe('a month of saved shifts', () => {
  it('sums the stored results and weights the score by processed kilograms', async () => {
    const { figures } = await figuresOf(november, '2026-11-25');
    expect(shown(figures).texts).toMatchObject({
      monthlyResultTitle: 'Kasım 2026',
      monthlyCalendarDays: '30',
      monthlyWorkedDays: '2',
      monthlyRemainingDays: '5',
      monthlyProcessedKg: '2,5 ton',
      // (96 × 1000 + 70 × 500,5) ÷ 1500,5 = 87,33; the unscored shift counts in no score.
      monthlyProductionScore: '87 / 100',
      // Counted by each row's verdict: "Çok iyi" is good, "Orta" neither, "Eksik veri" needs attention.
      monthlyGoodDays: '1',
      monthlyAttentionDays: '1',
      trackedOperationShifts: '3',
      trackedOperationWholeKg: '1.801 kg',
      trackedOperationBacklessKg: '700 kg',
      trackedOperationTotalKg: '2.501 kg',
      trackedOperationPurchase: '285.800,10 TL',
      trackedOperationRevenue: '344.442,10 TL',
      trackedOperationGross: '58.642,00 TL',
      trackedOperationFixed: '12.948,99 TL',
      trackedOperationProfit: '45.693,01 TL',
    });
    expect(shown(figures).negative).toEqual([]);
    expect(
      figures.rows.map((row) => [row.dateText, row.customer, row.input, row.status, row.standing]),
    ).toEqual([
      ['2 Kasım 2026', 'Merkez Bayi', '1.000 kg', 'Çok iyi · 96', 'good'],
      ['2 Kasım 2026', '—', '501 kg', 'Orta · 70', 'fair'],
      ['20 Kasım 2026', 'Merkez Bayi', '1.000 kg', 'Eksik veri', 'attention'],
    ]);
    // The count names the rows it counts.
    expect(figures.attentionShifts).toBe('20 Kasım · Gündüz');
  });

  it('leaves the days of November 2026 still to come', async () => {
    const { book } = await bookWith(november);
    const listing = await book.month(2026, 10);
    for (const [today, left] of [
      ['2026-10-31', 30],
      ['2026-11-30', 0],
      ['2026-12-01', 0],
      ['2025-01-01', 30],
    ] as const) {
      expect(shown(monthlyReportFigures(listing, today)).texts.monthlyRemainingDays, today).toBe(
        String(left),
      );
    }
  });

  it('adds up the shifts’ yield gap values and finds the shift that lost the most', async () => {
    // Saved before the value was kept: the source values it from its payload.
    const olderGap = savedShiftGap(readSavedShift(fixturePayload)).total;
    const { figures, ids } = await figuresOf(
      [
        ['2026-11-02', 'Gündüz', { yieldGap: '-120.5' }],
        ['2026-11-02', 'Gündüz', { yieldGap: '300' }],
        ['2026-11-03', 'Gündüz', { yieldGap: undefined, yieldGapExact: undefined }],
        ['2026-11-04', 'Gündüz', { yieldGap: null }],
        // Computed through binary fractions once: valued again, never trusted.
        ['2026-11-05', 'Akşam', { yieldGap: '-900', yieldGapExact: undefined }],
      ],
      '2027-01-01',
    );
    expect(olderGap?.gt(0)).toBe(true);
    expect(figures.rows.map((row) => row.gap?.toString() ?? null)).toEqual([
      '-120.5',
      '300',
      olderGap?.toString(),
      null,
      olderGap?.toString(),
    ]);
    const total = olderGap?.round(2, 1).times(2).plus(179.5) ?? null;
    expect(shown(figures).texts.trackedOperationYieldGap).toBe(formatGapValue(total));
    expect(figures.worstShift?.id).toBe(ids[0]);
  });

  it('export as one row per shift with their exact amounts, empty where a value is missing', async () => {
    const { book } = await bookWith([
      ['2026-11-02', 'Gündüz', { yieldGap: '-120.5' }],
      [
        '2026-11-05',
        'Gündüz',
        { customer: '=1+1', crew: '', score: null, yieldGap: undefined, yieldGapExact: undefined },
        unvaluedPayload,
      ],
    ]);
    const table = shiftsExportTable('Kasım 2026', (await book.month(2026, 10)).shifts);
    expect(table.columns.map((column) => column.title)).toContain('Verim Farkının Değeri');
    expect(table.rows).toEqual([
      [
        '2026-11-02',
        'Gündüz',
        'Kayıtlı',
        'Merkez Bayi',
        'A Ekibi',
        '700',
        '300',
        '1000',
        90,
      ].concat(['112900', '143221.05', '4456.89', '5224.37', '25096.68', '-120.5']),
      // The host keeps "=1+1" as text; an older shift that cannot be valued has no value.
      ['2026-11-05', 'Gündüz', 'Kayıtlı', '=1+1', null, '700', '300', '1000', null].concat([
        '112900',
        '143221.05',
        '4456.89',
        '5224.37',
        '25096.68',
        null,
      ]),
    ]);
  });

  it('marks a loss and shows an empty month without NaN', async () => {
    const { figures: loss } = await figuresOf(november.slice(1, 2), '2027-01-01');
    expect(shown(loss).negative).toEqual([
      'trackedOperationGross',
      'trackedOperationMarkup',
      'trackedOperationProfit',
      'trackedOperationMargin',
    ]);
    const { figures: empty } = await figuresOf([], '2027-01-01', 1);
    expect(empty.rows).toEqual([]);
    expect(shown(empty).texts).toMatchObject({
      monthlyProductionScore: '—',
      trackedOperationMargin: '—',
      trackedOperationLabor: '—',
      monthlyProcessedKg: '0,0 ton',
    });
  });
});

describe('a year of saved and sample months', () => {
  it('adds a saved October to the eleven sample months of 2025', async () => {
    const { book } = await bookWith([
      ['2025-10-15', 'Gündüz', { score: 80 }],
      ['2025-10-15', 'Akşam', { score: 100, inputKg: '3000', wholeKg: '2000', backlessKg: '1000' }],
    ]);
    const months = monthFacts(await book.year(2025));
    const sums = yearSums(months);
    const volume = yearTable('volume', months);
    // 239,5 t less the sample October (22,1 t) plus the saved 4 t.
    expect(volume.rows[9]).toEqual(['Ekim', '2', '1', '2.700 kg', '1.300 kg', '4,0 ton']);
    expect(volume.totals.at(-1)).toBe('221,4 ton');
    expect(yearTable('efficiency', months).rows[9]?.at(-1)).toBe('95 / 100');
    expect(cardTexts(sums)).toMatchObject({ yearlyWorkedDays: '239', yearlyShifts: '240' });
    expect(cardTexts(sums).yearlyProfit).toBe('5.431.193,36 TL');
  });

  it('shows a saved year with empty months as dashes, not zeros of a score', async () => {
    const { book } = await bookWith([['2026-11-11', 'Gündüz', { score: null }]]);
    const months = monthFacts(await book.year(2026));
    expect(months.filter((month) => month.hasData)).toHaveLength(1);
    expect(yearTable('efficiency', months).rows[10]?.at(-1)).toBe('—');
    expect(cardTexts(yearSums(months)).yearlyScore).toBe('—');
  });
});

describe('where the records and the reports open', () => {
  it('is nowhere of its own while nothing is saved: the sample year’s start stays', async () => {
    const { book } = await bookWith([]);
    expect(await book.latestSaved()).toBeNull();
  });

  it('is the latest work date’s last shift, whenever each was saved', async () => {
    const { book, ids } = await bookWith([
      ['2027-01-02', 'Gündüz'],
      ['2026-12-31', 'Akşam'],
      ['2025-03-04', 'Gündüz'],
      ['2027-01-02', 'Akşam'],
      ['2026-06-01', 'Gündüz'],
    ]);
    expect(await book.latestSaved()).toEqual({ date: '2027-01-02', id: ids[3] });
    await book.remove(ids[3] ?? '');
    await book.remove(ids[0] ?? '');
    expect(await book.latestSaved()).toEqual({ date: '2026-12-31', id: ids[1] });
  });

  it('reads the years, one year’s sums and one month, never every shift', async () => {
    await saveInto(newBook(), [
      ['2024-05-01', 'Gündüz'],
      ['2026-02-03', 'Gündüz'],
      ['2026-11-20', 'Gündüz'],
    ]);
    const served = host();
    const book = newBook(served);
    expect((await book.latestSaved())?.date).toBe('2026-11-20');
    expect(served.calls).toEqual(['records_years', 'records_month_totals', 'records_month']);
  });
});

describe('plants on a computer of its own', () => {
  it('offers no plant choice, and every plant reads as this one', async () => {
    const { book } = await bookWith([
      ['2026-11-02', 'Gündüz'],
      ['2026-11-03', 'Akşam'],
    ]);
    expect(await book.sharedPlant()).toBeNull();
    expect(await book.reportYears('all')).toEqual(await book.reportYears());
    expect(await book.year(2026, 'all')).toEqual(await book.year(2026));
    const month = await book.month(2026, 10, 'all');
    expect(month).toEqual(await book.month(2026, 10));
    expect(month.shifts.map((shift) => shift.plant)).toEqual([undefined, undefined]);
    // The exports of one computer keep their columns: no "Tesis".
    expect(shiftsExportTable('Kasım 2026', month.shifts).columns[0]?.title).toBe('Tarih');
    const everyPlant = await book.plantsYear(2026);
    expect(everyPlant?.plants).toEqual([]);
    expect(everyPlant?.months).toEqual(await book.year(2026));
  });
});
