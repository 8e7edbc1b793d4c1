import { describe, expect, it } from 'vitest';
import { memoryKeptValues } from '../keptValues';
import Big from 'big.js';
import { readsAsDecimal, summaryFault, weightedScoreOf, type MonthTotals } from './monthTotals';
import { RecordBook } from './recordBook';
import { localRecordStore, type ListedRecord } from './savedRecordStore';
import { monthFacts } from './yearlyFigures';
import shared from '../../../host/tests/data/month_totals.json';

// The host's tests read the same cases: the desktop program and a plain page add a year up alike.
const fixture = shared as unknown as {
  year: number;
  records: {
    id: string;
    date: string;
    shift: ListedRecord['shift'];
    summary: Record<string, unknown>;
  }[];
  totals: MonthTotals[];
};

const listed = (records: typeof fixture.records): ListedRecord[] =>
  records.map((record) => ({ ...record, createdAt: '2026-12-01T00:00:00.000Z' }));

async function bookOfFixture(): Promise<RecordBook> {
  const book = new RecordBook(localRecordStore(memoryKeptValues()));
  for (const record of listed(fixture.records)) {
    await book.save({ ...record, summary: record.summary as never, payload: {} as never });
  }
  return book;
}

describe('month totals of saved shifts', () => {
  it('are the exact sums the host gives for the shared cases', async () => {
    const store = localRecordStore(memoryKeptValues());
    for (const record of listed(fixture.records)) await store.save({ ...record, payload: {} });
    expect(await store.monthTotals(fixture.year)).toEqual(fixture.totals);
  });

  it('give each month the sums of its shifts and the kilogram-weighted score', async () => {
    const book = await bookOfFixture();
    const facts = monthFacts(await book.year(fixture.year));
    for (let month = 0; month < 12; month += 1) {
      const scored = (await book.month(fixture.year, month)).entries.filter(
        (entry) => entry.score !== null,
      );
      const kilograms = scored.reduce((total, entry) => total.plus(entry.inputKg), new Big(0));
      const points = scored.reduce(
        (total, entry) => total.plus(new Big(entry.inputKg).times(entry.score ?? 0)),
        new Big(0),
      );
      const score = kilograms.eq(0) ? null : points.div(kilograms).round(0, 1).toNumber();
      expect(facts[month]?.score, `month ${month + 1}`).toBe(score);
      expect(await book.monthTotals(fixture.year, month)).toEqual(fixture.totals[month]);
    }
    // 96 × 1250 kg and 70 × 500,5 kg: 88,57 rounds up; the unscored shift weighs nothing.
    expect(facts[0]?.score).toBe(89);
    // Money reaches the report as the exact total, never through a float.
    expect(facts[0]?.finance.profit.toFixed()).toBe(fixture.totals[0]?.profit);
    expect(facts[11]?.score).toBe(0);
    expect(facts.filter((month) => month.hasData)).toHaveLength(4);
  });

  it('leave out a shift whose summary cannot be computed with, and name it with its month', async () => {
    const book = await bookOfFixture();
    const july = await book.month(fixture.year, 6);
    expect(july.entries.map((entry) => entry.shift)).toEqual(['Gündüz']);
    expect(july.unreadable).toEqual(fixture.totals[6]?.unreadable);
    expect((await book.year(fixture.year))[6]).toMatchObject({
      source: 'saved',
      totals: { shifts: 1, unreadable: fixture.totals[6]?.unreadable },
    });
  });

  it('name the fault of a summary as the host does', () => {
    const cases: [Record<string, unknown>, string | null][] = [
      [{}, null],
      [{ yieldGap: undefined, yieldGapExact: undefined }, null],
      [{ inputKg: 1000, profit: -12.5, revenue: '1.5e3', backlessKg: '-0.0' }, null],
      [{ score: null, yieldGap: null, customer: undefined }, null],
      [{ inputKg: '12,5' }, 'özetteki "inputKg" bir sayı değil'],
      [{ wholeKg: 'abc' }, 'özetteki "wholeKg" bir sayı değil'],
      [{ profit: null }, 'özetteki "profit" bir sayı değil'],
      [{ purchase: 'NaN' }, 'özetteki "purchase" bir sayı değil'],
      [{ revenue: Infinity }, 'özetteki "revenue" bir sayı değil'],
      [{ wholeKg: undefined }, 'özetteki "wholeKg" eksik'],
      [{ backlessKg: '-0.5' }, 'özetteki "backlessKg" sıfırdan küçük olamaz'],
      [{ inputKg: -1 }, 'özetteki "inputKg" sıfırdan küçük olamaz'],
      [{ yieldGap: 'bozuk' }, 'özetteki "yieldGap" bir sayı değil'],
      [{ score: 101 }, 'özetteki "score" 0 ile 100 arasında olmalı'],
      [{ score: '96' }, 'özetteki "score" bir sayı değil'],
      [{ score: undefined }, 'özetteki "score" eksik'],
      [{ crew: 7 }, 'özetteki "crew" bir metin olmalı'],
    ];
    const base = fixture.records[1]?.summary ?? {};
    for (const [change, fault] of cases) {
      expect(summaryFault({ ...base, ...change }), JSON.stringify(change)).toBe(fault);
    }
    expect(summaryFault([])).toBe('özet bir nesne değil');
    for (const text of ['0', '3.', '.25', '1E-7', '1e+21', '1e-399'])
      expect(readsAsDecimal(text)).toBe(true);
    for (const text of ['', '-', '+1', '1,5', 'e5', '1e1234567', '1e401', '1e-401', ' 1'])
      expect(readsAsDecimal(text), text).toBe(false);
  });

  it('weight a score by kilograms, half up, and leave it out when nothing weighs', () => {
    const cases: [Record<string, string>, number | null][] = [
      [{}, null],
      [{ '90': '0' }, null],
      [{ '90': '1', '91': '1' }, 91],
      [{ '90': '3', '91': '1' }, 90],
      [{ '0': '5' }, 0],
      [{ '100': '0.001', '50': '999.999' }, 50],
    ];
    for (const [groups, score] of cases)
      expect(weightedScoreOf(groups), JSON.stringify(groups)).toBe(score);
  });
});
