import { describe, expect, it } from 'vitest';
import { monthPickerYear, monthRange, monthValueLabel, openingYear } from './monthPickerGrid';

const sampleRange = monthRange('2025-01', '2025-12');

describe('monthPickerYear', () => {
  it('lays out the twelve months with short names, full names and values', () => {
    const year = monthPickerYear(2025, '2025-10', sampleRange);
    expect(year.title).toBe('2025');
    expect(year.months.map((month) => month.short)).toEqual([
      'Oca',
      'Şub',
      'Mar',
      'Nis',
      'May',
      'Haz',
      'Tem',
      'Ağu',
      'Eyl',
      'Eki',
      'Kas',
      'Ara',
    ]);
    expect(year.months[7]).toEqual({
      value: '2025-08',
      short: 'Ağu',
      label: 'Ağustos 2025',
      selected: false,
      disabled: false,
    });
    expect(year.months.filter((month) => month.selected).map((month) => month.value)).toEqual([
      '2025-10',
    ]);
  });

  it.each([
    // year, min, max, the enabled months as first…last (count), back, forward
    [2025, '2025-01', '2025-12', '2025-01…2025-12 (12)', false, false],
    [2024, '2025-01', '2025-12', 'none', false, true],
    [2026, '2025-01', '2025-12', 'none', true, false],
    [2025, '2025-03', '2026-02', '2025-03…2025-12 (10)', false, true],
    [2026, '2025-03', '2026-02', '2026-01…2026-02 (2)', true, false],
    [2025, null, '2025-06', '2025-01…2025-06 (6)', true, false],
    [2025, '2025-11', null, '2025-11…2025-12 (2)', false, true],
    [2025, 'bozuk', null, '2025-01…2025-12 (12)', true, true],
  ])(
    '%i within %s…%s enables %s; back %s, forward %s',
    (yearNumber, min, max, enabled, back, forward) => {
      const year = monthPickerYear(yearNumber, '', monthRange(min, max));
      const open = year.months.filter((month) => !month.disabled).map((month) => month.value);
      const summary =
        open.length === 0 ? 'none' : `${open[0] ?? ''}…${open.at(-1) ?? ''} (${open.length})`;
      expect(summary).toBe(enabled);
      expect([year.canGoBack, year.canGoForward]).toEqual([back, forward]);
    },
  );
});

describe('month labels and the opening year', () => {
  it.each([
    ['2025-10', 'Ekim 2025'],
    ['2025-01', 'Ocak 2025'],
    ['2024-02', 'Şubat 2024'],
    ['2025-13', '2025-13'],
    ['', ''],
  ])('%s reads "%s"', (value, label) => {
    expect(monthValueLabel(value)).toBe(label);
  });

  it.each([
    ['2025-10', 2000, 2025],
    ['2024-10', 2000, 2025],
    ['2027-01', 2000, 2025],
    ['', 2031, 2025],
  ])(
    '%s opens the 2025 range on its year, kept inside (fallback %i): %i',
    (value, fallback, year) => {
      expect(openingYear(value, sampleRange, fallback)).toBe(year);
    },
  );

  it('without a range opens on the chosen year or the fallback', () => {
    const open = monthRange(null, null);
    expect(openingYear('2019-05', open, 2026)).toBe(2019);
    expect(openingYear('', open, 2026)).toBe(2026);
  });
});
