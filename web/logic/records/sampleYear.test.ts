import { describe, expect, it } from 'vitest';
import { monthNames } from '../formats';
import {
  buildSampleYear,
  daysInMonth,
  monthSummary,
  monthTable,
  recordOfDate,
  records,
  recordsOfMonth,
  referenceMonth,
  roundHalfUp,
  sampleYear,
  workingDaysOfMonth,
  type ProductionRecord,
} from './sampleYear';

// Records per month and each month's input total in kilograms, January first.
const monthFacts: readonly [records: number, totalKg: number][] = [
  [23, 17800],
  [20, 18400],
  [21, 19100],
  [22, 18700],
  [22, 20200],
  [21, 19600],
  [23, 21300],
  [21, 20800],
  [22, 19400],
  [23, 22100],
  [20, 21600],
  [23, 20500],
];

describe('sample year constants', () => {
  it('is 2025 with October as the reference month and one table row per month name', () => {
    expect(sampleYear).toBe(2025);
    expect(referenceMonth).toBe(9);
    expect(monthTable).toHaveLength(monthNames.length);
  });

  it('adds the month table up to 239.5 t and 5973000 TL', () => {
    const volumeKg = monthTable.reduce((sum, row) => sum + roundHalfUp(row.volume * 1000), 0);
    const volumeTonnes = monthTable.reduce((sum, row) => sum + row.volume, 0);
    const profit = monthTable.reduce((sum, row) => sum + row.profit, 0);
    expect(volumeKg).toBe(239500);
    expect(volumeTonnes).toBeCloseTo(239.5, 9);
    expect(profit).toBe(5973000);
  });

  it('gives the month summary of an index and refuses anything outside 0..11', () => {
    expect(monthSummary(9)).toEqual({ volume: 22.1, score: 94, profit: 592000 });
    expect(monthSummary(0)).toEqual({ volume: 17.8, score: 85, profit: 392000 });
    for (const bad of [-1, 12, 1.5, Number.NaN]) {
      expect(() => monthSummary(bad)).toThrow(RangeError);
    }
  });
});

describe('roundHalfUp', () => {
  it.each<[number, number]>([
    [850 * 0.69, 587], // exactly halfway as a double; halves-to-even would give 586
    [586.5, 587],
    [586.49, 586],
    [732 * 0.69, 505],
    [919 * 0.69, 634],
    [0.49999999999999994, 0], // x + 0.5 would wrongly reach 1
    [17.8 * 1000, 17800],
    [-2.5, -2], // half goes up, toward +∞
  ])('%s → %s', (value, expected) => {
    expect(roundHalfUp(value)).toBe(expected);
  });
});

describe('calendar', () => {
  it.each<[month: number, year: number | undefined, days: number]>([
    [0, undefined, 31],
    [1, undefined, 28],
    [1, 2024, 29],
    [3, undefined, 30],
    [11, undefined, 31],
  ])('month %s of %s has %s days', (month, year, days) => {
    expect(daysInMonth(month, year)).toBe(days);
  });

  it('lists only Monday to Friday, whatever the machine time zone', () => {
    const october = workingDaysOfMonth(9);
    expect(october).toHaveLength(23);
    expect(october.slice(0, 4)).toEqual(['2025-10-01', '2025-10-02', '2025-10-03', '2025-10-06']);
    expect(october.at(-1)).toBe('2025-10-31');
    expect(monthFacts.map((_, month) => workingDaysOfMonth(month).length)).toEqual(
      monthFacts.map(([count]) => count),
    );
  });
});

describe('sample records', () => {
  it('is frozen and built identically each time', () => {
    expect(Object.isFrozen(records)).toBe(true);
    expect(Object.isFrozen(records[0])).toBe(true);
    expect(buildSampleYear()).toEqual(records);
  });

  it('has 261 records: 174 day shifts and 87 evening shifts', () => {
    expect(records).toHaveLength(261);
    const shifts = records.map((record) => record.shift);
    expect(shifts.filter((shift) => shift === 'Gündüz')).toHaveLength(174);
    expect(shifts.filter((shift) => shift === 'Akşam')).toHaveLength(87);
  });

  it.each(monthFacts.map(([count, totalKg], month) => ({ month, count, totalKg })))(
    'month $month has $count records adding up to $totalKg kg',
    ({ month, count, totalKg }) => {
      const ofMonth = recordsOfMonth(month);
      expect(ofMonth).toHaveLength(count);
      expect(ofMonth.reduce((sum, record) => sum + record.inputKg, 0)).toBe(totalKg);
      expect(ofMonth.map((record) => record.date)).toEqual(workingDaysOfMonth(month));
    },
  );

  // Only the published fields of each row; the others follow from the rule.
  it.each<Partial<ProductionRecord> & { date: string }>([
    {
      date: '2025-01-01',
      month: 0,
      shift: 'Akşam',
      inputKg: 732,
      score: 81,
      wholeKg: 505,
      backlessKg: 227,
    },
    { date: '2025-01-02', shift: 'Gündüz', inputKg: 746, score: 82 },
    { date: '2025-01-03', shift: 'Gündüz', inputKg: 760, score: 83 },
    { date: '2025-04-04', month: 3, inputKg: 850, wholeKg: 587, backlessKg: 263 },
    { date: '2025-04-15', inputKg: 850, wholeKg: 587, backlessKg: 263 },
    { date: '2025-04-24', inputKg: 850, wholeKg: 587, backlessKg: 263 },
    { date: '2025-04-30', inputKg: 850, wholeKg: 587, backlessKg: 263 },
    {
      date: '2025-10-01',
      month: 9,
      shift: 'Akşam',
      inputKg: 919,
      score: 96,
      wholeKg: 634,
      backlessKg: 285,
    },
    { date: '2025-10-31', month: 9, inputKg: 1000 },
    { date: '2025-12-31', month: 11, shift: 'Gündüz', inputKg: 940, score: 94 },
  ])('$date holds the published values', (expected) => {
    expect(recordOfDate(expected.date)).toMatchObject(expected);
  });

  it('runs from 2025-01-01 to 2025-12-31 in ascending date order', () => {
    expect(records[0]?.date).toBe('2025-01-01');
    expect(records.at(-1)?.date).toBe('2025-12-31');
    const dates = records.map((record) => record.date);
    expect(dates).toEqual([...dates].sort());
    expect(new Set(dates).size).toBe(records.length);
  });

  it('holds the published ranges and invariants on every record', () => {
    const inputs = records.map((record) => record.inputKg);
    const scores = records.map((record) => record.score);
    expect(Math.min(...inputs)).toBe(732);
    expect(Math.max(...inputs)).toBe(1150);
    expect(Math.min(...scores)).toBe(81);
    expect(Math.max(...scores)).toBe(98);
    expect(records.reduce((sum, record) => sum + record.inputKg, 0)).toBe(239500);
    for (const record of records) {
      expect(record.wholeKg + record.backlessKg).toBe(record.inputKg);
      expect(Number(record.date.slice(5, 7)) - 1).toBe(record.month);
      const weekday = new Date(`${record.date}T00:00:00Z`).getUTCDay();
      expect(weekday).not.toBe(0);
      expect(weekday).not.toBe(6);
      for (const value of [record.inputKg, record.score, record.wholeKg, record.backlessKg]) {
        expect(Number.isInteger(value)).toBe(true);
      }
    }
  });

  it('has 850 kg only on 4, 15, 24 and 30 April', () => {
    const dates = records.filter((record) => record.inputKg === 850).map((record) => record.date);
    expect(dates).toEqual(['2025-04-04', '2025-04-15', '2025-04-24', '2025-04-30']);
  });

  it.each(['2025-10-04', '2025-10-05', '2024-10-01', '2026-01-01', '', '2025-1-2'])(
    'finds no record on %j',
    (date) => {
      expect(recordOfDate(date)).toBeNull();
    },
  );

  it.each([-1, 12, 1.5])('has no records of month %s', (month) => {
    expect(recordsOfMonth(month)).toEqual([]);
  });
});
