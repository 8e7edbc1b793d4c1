import { describe, expect, it } from 'vitest';
import { memoryKeptValues } from '../keptValues';
import Big from 'big.js';
import { monthTotalsOf, weightedScoreOf, type MonthTotals } from './monthTotals';
import { RecordBook } from './recordBook';
import { localRecordStore, type ListedRecord } from './savedRecordStore';
import { monthFacts } from './yearlyFigures';
import shared from '../../../host/tests/data/month_totals.json';

// The host's tests read the same cases: the desktop program and a plain page add a year up alike.
const fixture = shared as unknown as {
  year: number;
  records: { date: string; shift: ListedRecord['shift']; summary: Record<string, unknown> }[];
  totals: MonthTotals[];
};

const listed = (records: typeof fixture.records): ListedRecord[] =>
  records.map((record, index) => ({
    ...record,
    id: `00000000-0000-4000-8000-${String(index + 1).padStart(12, '0')}`,
    createdAt: '2026-12-01T00:00:00.000Z',
  }));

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
    expect(facts[0]?.finance.profit).toBe(10499.190666666667);
    expect(facts[11]?.score).toBe(0);
    expect(facts.filter((month) => month.hasData)).toHaveLength(3);
  });

  it('name the shift whose summary cannot be added up', () => {
    const cases: [Record<string, unknown>, string][] = [
      [{ inputKg: '12,5' }, '"inputKg" bir sayı değil'],
      [{ profit: null }, '"profit" okunamadı'],
      [{ purchase: 'NaN' }, '"purchase" bir sayı değil'],
    ];
    const base = fixture.records[1]?.summary ?? {};
    for (const [change, reason] of cases) {
      const [record] = listed([
        { date: '2026-05-04', shift: 'Gece', summary: { ...base, ...change } },
      ]);
      expect(() => monthTotalsOf(record === undefined ? [] : [record])).toThrow(
        `Kayıtlı vardiyanın özetinde ${reason} (2026-05-04 Gece)`,
      );
    }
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
