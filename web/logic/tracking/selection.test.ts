import { beforeEach, describe, expect, it } from 'vitest';
import {
  getMeasure,
  getMonth,
  getMonthYear,
  getRecord,
  getYear,
  resetSelection,
  setMeasure,
  setMonth,
  setRecord,
  setYear,
  type YearlyMeasure,
} from './selection';

describe('tracking selection', () => {
  beforeEach(resetSelection);

  it('starts on the first October record, October and the volume measure', () => {
    expect(getRecord()).toEqual({ date: '2025-10-01', id: 'sample:2025-10-01' });
    expect([getMonthYear(), getMonth(), getYear()]).toEqual([2025, 9, 2025]);
    expect(getMeasure()).toBe('volume');
  });

  it('keeps what the setters give and forgets it on reset', () => {
    const saved = { date: '2026-11-11', id: '3f2b8c1e-5d4a-4b6e-9f1a-2c3d4e5f6a7b' };
    setRecord(saved);
    setMonth(0, 2026);
    setYear(2027);
    setMeasure('profit');
    expect([getRecord(), getMonthYear(), getMonth(), getYear(), getMeasure()]).toEqual([
      saved,
      2026,
      0,
      2027,
      'profit',
    ]);
    setMonth(5, 0);
    setYear(10000);
    expect([getMonthYear(), getMonth(), getYear()]).toEqual([2026, 0, 2027]);
    resetSelection();
    expect([getRecord().date, getMonthYear(), getMonth(), getMeasure()]).toEqual([
      '2025-10-01',
      2025,
      9,
      'volume',
    ]);
  });

  it.each([
    [11, 11],
    [0, 0],
    [12, 9],
    [-1, 9],
    [2.5, 9],
    [Number.NaN, 9],
  ])('setMonth(%s) leaves the report month at %s', (month, expected) => {
    setMonth(month);
    expect(getMonth()).toBe(expected);
  });

  it.each<[string, YearlyMeasure]>([
    ['efficiency', 'efficiency'],
    ['profit', 'profit'],
    ['turnover', 'volume'],
  ])('setMeasure(%j) leaves the measure at %j', (measure, expected) => {
    setMeasure(measure as YearlyMeasure);
    expect(getMeasure()).toBe(expected);
  });
});
