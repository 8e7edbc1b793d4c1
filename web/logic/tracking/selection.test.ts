import { beforeEach, describe, expect, it } from 'vitest';
import { recordOfDate, records } from './sampleYear';
import {
  getMeasure,
  getMonth,
  getRecord,
  resetSelection,
  setMeasure,
  setMonth,
  setRecord,
  type YearlyMeasure,
} from './selection';

describe('tracking selection', () => {
  beforeEach(resetSelection);

  it('starts on the first October record, October and the volume measure', () => {
    expect(getRecord()).toBe(recordOfDate('2025-10-01'));
    expect(getMonth()).toBe(9);
    expect(getMeasure()).toBe('volume');
  });

  it('keeps what the setters give and forgets it on reset', () => {
    const last = records.at(-1);
    if (last === undefined) throw new Error('no records');
    setRecord(last);
    setMonth(0);
    setMeasure('profit');
    expect([getRecord(), getMonth(), getMeasure()]).toEqual([last, 0, 'profit']);
    resetSelection();
    expect([getRecord().date, getMonth(), getMeasure()]).toEqual(['2025-10-01', 9, 'volume']);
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
