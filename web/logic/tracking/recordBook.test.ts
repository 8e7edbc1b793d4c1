import { describe, expect, it } from 'vitest';
import Big from 'big.js';
import { memoryKeptValues } from '../keptValues';
import { savedMonthFigures } from './monthlyReportFigures';
import { monthTotalsOf } from './monthTotals';
import { shiftsExportTable } from './exportTables';
import { RecordBook, unreadableNotice, type ShiftEntry } from './recordBook';
import { localRecordStore, type SavedRecordStore } from './savedRecordStore';
import type { ShiftSummary } from './savedShift';
import { monthFacts, yearlyCardViews, yearSums, yearTable } from './yearlyFigures';
import { viewsById } from '../../tests/shownFigures';
import { monthlyFigureIds } from './monthlyReport.ids';
import { yearlyCardIds } from './yearlyReport.ids';
import type { MonthlyReportFigures } from './monthlyReportFigures';

/** The figures as the page shows them, keyed by element id. */
const shown = (figures: MonthlyReportFigures) => viewsById(figures.figures, monthlyFigureIds);
const cardTexts = (sums: ReturnType<typeof yearSums>) =>
  viewsById(yearlyCardViews(sums), yearlyCardIds).texts;

let counter = 0;
const nextId = (): string => `00000000-0000-4000-8000-${String(++counter).padStart(12, '0')}`;

function summary(change: Partial<ShiftSummary> = {}): ShiftSummary {
  return {
    method: 1,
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
    yieldGapExact: true,
    ...change,
  };
}

async function bookWith(
  shifts: readonly [date: string, shift: 'Gündüz' | 'Akşam', change?: Partial<ShiftSummary>][],
): Promise<{ book: RecordBook; ids: string[] }> {
  const book = new RecordBook(localRecordStore(memoryKeptValues()));
  const ids: string[] = [];
  for (const [date, shift, change] of shifts) {
    const id = nextId();
    ids.push(id);
    await book.save({ id, date, shift, summary: summary(change), payload: {} as never });
  }
  return { book, ids };
}

const sources = async (book: RecordBook, year: number): Promise<string> =>
  (await book.year(year)).map((month) => (month.source === 'sample' ? 's' : 'S')).join('');

describe('how the sample year and saved shifts combine', () => {
  it('shows the sample in every month of 2025 until a shift is saved in it', async () => {
    const { book, ids } = await bookWith([]);
    expect(await sources(book, 2025)).toBe('ssssssssssss');
    expect((await book.month(2025, 9)).entries).toHaveLength(23);
    expect(await book.reportYears()).toEqual([2025]);

    const id = nextId();
    await book.save({
      id,
      date: '2025-10-15',
      shift: 'Akşam',
      summary: summary(),
      payload: {} as never,
    });
    ids.push(id);
    expect(await sources(book, 2025)).toBe('sssssssssSss');
    const october = await book.month(2025, 9);
    expect(october.entries.map((entry) => [entry.date, entry.source])).toEqual([
      ['2025-10-15', 'saved'],
    ]);
    // The sample shift of that month steps aside; other months keep theirs.
    expect(await book.day('2025-10-01')).toEqual([]);
    expect((await book.day('2025-11-03'))[0]?.source).toBe('sample');

    await book.remove(id);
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
    expect((await book.day('2026-11-11')).map((entry) => entry.id)).toEqual([ids[1], ids[2]]);
    expect(await sources(book, 2026)).toBe('SSSSSSSSSSSS');
    expect((await book.month(2026, 0)).entries).toEqual([]);
  });

  it('reads again after a change, so a second book sees the first one’s save', async () => {
    const store = localRecordStore(memoryKeptValues());
    const reader = new RecordBook(store);
    const writer = new RecordBook(store);
    expect((await reader.month(2026, 10)).entries).toEqual([]);
    let told = 0;
    reader.onChange(() => (told += 1));
    await writer.save({
      id: nextId(),
      date: '2026-11-11',
      shift: 'Gündüz',
      summary: summary(),
      payload: {} as never,
    });
    // Each page redraws from its own book, which a save through it refreshes.
    expect(told).toBe(0);
    await reader.remove(nextId());
    expect(told).toBe(1);
    expect((await reader.month(2026, 10)).entries).toHaveLength(1);
  });
});

describe('a saved shift that cannot be read', () => {
  it('is set aside and named, and its month shows the others, never the sample', async () => {
    const { book, ids } = await bookWith([
      ['2025-07-04', 'Gündüz'],
      ['2025-07-04', 'Akşam', { wholeKg: 'abc' }],
      ['2025-08-01', 'Akşam', { score: 101 }],
    ]);
    const july = await book.month(2025, 6);
    expect(july.source).toBe('saved');
    expect(july.entries.map((shown) => shown.id)).toEqual([ids[0]]);
    expect(july.unreadable).toEqual([
      {
        id: ids[1],
        date: '2025-07-04',
        shift: 'Akşam',
        reason: 'özetteki "wholeKg" bir sayı değil',
      },
    ]);
    expect((await book.day('2025-07-04')).map((shown) => shown.id)).toEqual([ids[0]]);
    // A month holding only such a shift is a saved month without readable shifts.
    const august = await book.month(2025, 7);
    expect([august.source, august.entries, august.unreadable.length]).toEqual(['saved', [], 1]);
    expect(await sources(book, 2025)).toBe('ssssssSSssss');
    const year = await book.year(2025);
    expect(year[6]).toMatchObject({ totals: { shifts: 1, unreadable: july.unreadable } });
  });

  it('has no yield gap value when its payload cannot be valued, and the month still opens', async () => {
    // Saved before the summary kept its value, with a payload that holds nothing to value.
    const { book, ids } = await bookWith([['2026-07-04', 'Gündüz']]);
    const { entries } = await book.month(2026, 6);
    expect(await book.olderYieldGaps(entries)).toEqual(new Map([[ids[0], null]]));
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

const entry = (date: string, change: Partial<ShiftSummary> = {}): ShiftEntry => {
  const kept = summary(change);
  return {
    source: 'saved',
    id: nextId(),
    date,
    shift: 'Gündüz',
    inputKg: Number(kept.inputKg),
    wholeKg: Number(kept.wholeKg),
    backlessKg: Number(kept.backlessKg),
    score: kept.score,
    customer: kept.customer,
    crew: kept.crew,
    summary: kept,
  };
};

/** A book over `store` that notes each month it lists and each year whose sums it asks for. */
function countingBook(store: SavedRecordStore): { book: RecordBook; reads: string[] } {
  const reads: string[] = [];
  const book = new RecordBook({
    ...store,
    list: (from, to) => {
      reads.push(`${from}..${to}`);
      return store.list(from, to);
    },
    monthTotals: (year) => {
      reads.push(`sums of ${year}`);
      return store.monthTotals(year);
    },
  });
  return { book, reads };
}

describe('reading only what is shown', () => {
  it('reads a month as its shifts and a year as its sums, and nothing twice', async () => {
    const store = localRecordStore(memoryKeptValues());
    const { book, reads } = countingBook(store);
    await book.month(2026, 1);
    await book.day('2026-02-11');
    await book.year(2026);
    await book.month(2026, 10);
    await book.year(2026);
    await book.month(2025, 9);
    expect(reads).toEqual([
      '2026-02-01..2026-02-28',
      'sums of 2026',
      '2026-11-01..2026-11-30',
      '2025-10-01..2025-10-31',
    ]);
  });
});

// The month's sums as storage gives them, beside the shifts themselves.
function figuresOf(year: number, month: number, shifts: ShiftEntry[], today: string) {
  const listed = shifts.map(({ id, date, summary }) => ({
    id,
    date,
    shift: 'Gündüz' as const,
    createdAt: '',
    summary: summary ?? {},
  }));
  const totals = monthTotalsOf(listed)[month];
  if (totals === undefined) throw new Error(`no month ${month}`);
  return savedMonthFigures(year, month, shifts, totals, today);
}

describe('a month of saved shifts', () => {
  const shifts = [
    entry('2026-11-02', { score: 96 }),
    entry('2026-11-02', {
      inputKg: '500,5'.replace(',', '.'),
      wholeKg: '400.5',
      backlessKg: '100',
      score: 70,
      customer: '',
      purchase: '60000.10',
      revenue: '58000',
      labor: '2000',
      expense: '2500.25',
      profit: '-4500.35',
    }),
    entry('2026-11-20', { score: null }),
  ];

  it('sums the stored results and weights the score by processed kilograms', () => {
    const figures = figuresOf(2026, 10, shifts, '2026-11-25');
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

  it.each([
    ['2026-10-31', 30],
    ['2026-11-30', 0],
    ['2026-12-01', 0],
    ['2025-01-01', 30],
  ])('on %s leaves %d days of November 2026', (today, left) => {
    expect(shown(figuresOf(2026, 10, shifts, today)).texts.monthlyRemainingDays).toBe(String(left));
  });

  it('adds up the shifts’ yield gap values and finds the shift that lost the most', () => {
    const older = entry('2026-11-03');
    const month = [
      entry('2026-11-02', { yieldGap: '-120.5' }),
      entry('2026-11-02', { yieldGap: '300' }),
      // Saved before the value was kept: valued from its payload by the caller.
      older,
      entry('2026-11-04', { yieldGap: null }),
    ];
    const listed = month.map(({ id, date, summary: kept }) => ({
      id,
      date,
      shift: 'Gündüz' as const,
      createdAt: '',
      summary: kept ?? {},
    }));
    const totals = monthTotalsOf(listed)[10];
    if (totals === undefined) throw new Error('no November');
    const figures = savedMonthFigures(
      2026,
      10,
      month,
      totals,
      '2027-01-01',
      new Map([[older.id, new Big('-500')]]),
    );
    expect(shown(figures).texts.trackedOperationYieldGap).toBe('-320,50 TL');
    expect(shown(figures).negative).toContain('trackedOperationYieldGap');
    expect(figures.worstShift?.id).toBe(older.id);
    expect(figures.rows.map((row) => row.gap?.toString() ?? null)).toEqual([
      '-120.5',
      '300',
      '-500',
      null,
    ]);
    // Storage sums only the values kept in summaries, and says how many shifts that is.
    expect({ sum: totals.yieldGap, shifts: totals.yieldGapShifts }).toEqual({
      sum: '179.5',
      shifts: 2,
    });
  });

  it('export as one row per shift with their exact amounts, empty where a value is missing', () => {
    const older = entry('2026-11-05', { customer: '=1+1', crew: '', score: null });
    const table = shiftsExportTable(
      'Kasım 2026',
      [entry('2026-11-02', { yieldGap: '-120.5' }), older],
      new Map([[older.id, null]]),
    );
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
      // The host keeps "=1+1" as text; an unreadable older shift has no value.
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

  it('marks a loss and shows an empty month without NaN', () => {
    const loss = figuresOf(2026, 10, shifts.slice(1, 2), '2027-01-01');
    expect(shown(loss).negative).toEqual([
      'trackedOperationGross',
      'trackedOperationMarkup',
      'trackedOperationProfit',
      'trackedOperationMargin',
    ]);
    const empty = figuresOf(2026, 1, [], '2027-01-01');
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
    const store = localRecordStore(memoryKeptValues());
    const saving = new RecordBook(store);
    for (const date of ['2024-05-01', '2026-02-03', '2026-11-20']) {
      await saving.save({
        id: nextId(),
        date,
        shift: 'Gündüz',
        summary: summary(),
        payload: {} as never,
      });
    }
    const { book, reads } = countingBook(store);
    expect((await book.latestSaved())?.date).toBe('2026-11-20');
    expect(reads).toEqual(['sums of 2026', '2026-11-01..2026-11-30']);
  });
});
