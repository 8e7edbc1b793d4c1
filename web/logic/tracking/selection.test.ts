import { beforeEach, describe, expect, it } from 'vitest';
import { initialRecord, ReportSelection, type YearlyMeasure } from './selection';

describe('tracking selection', () => {
  let selection = new ReportSelection();
  beforeEach(() => {
    selection = new ReportSelection();
  });

  it('starts on the first October record, October and the volume measure', () => {
    expect(initialRecord()).toEqual({ date: '2025-10-01', id: 'sample:2025-10-01' });
    expect([selection.monthYear(), selection.month(), selection.year()]).toEqual([2025, 9, 2025]);
    expect(selection.measure()).toBe('volume');
  });

  it('keeps what the setters give, and a new selection starts afresh', () => {
    selection.setMonth(0, 2026);
    selection.setYear(2027);
    selection.setMeasure('profit');
    expect([
      selection.monthYear(),
      selection.month(),
      selection.year(),
      selection.measure(),
    ]).toEqual([2026, 0, 2027, 'profit']);
    selection.setMonth(5, 0);
    selection.setYear(10000);
    expect([selection.monthYear(), selection.month(), selection.year()]).toEqual([2026, 0, 2027]);
    selection = new ReportSelection();
    expect([selection.monthYear(), selection.month(), selection.measure()]).toEqual([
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
    selection.setMonth(month);
    expect(selection.month()).toBe(expected);
  });

  it.each<[string, YearlyMeasure]>([
    ['efficiency', 'efficiency'],
    ['profit', 'profit'],
    ['turnover', 'volume'],
  ])('setMeasure(%j) leaves the measure at %j', (measure, expected) => {
    selection.setMeasure(measure as YearlyMeasure);
    expect(selection.measure()).toBe(expected);
  });
});
