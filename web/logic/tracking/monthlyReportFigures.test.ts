import { describe, expect, it } from 'vitest';
import {
  monthlyReportFigures,
  parseMonthField,
  shiftsOfStanding,
  type ShiftRow,
} from './monthlyReportFigures';
import { sampleMonth, shiftStatus } from '../records/sampleSource';
import { viewsById } from '../../tests/shownFigures';
import { monthlyFigureIds } from './monthlyReport.ids';
import type { MonthlyReportFigures } from './monthlyReportFigures';

// Any day after the sample year: its months are over.
const today = '2026-06-15';

/** The figures as the page shows them, keyed by element id. */
const shown = (figures: MonthlyReportFigures) => viewsById(figures.figures, monthlyFigureIds);

describe('monthlyReportFigures', () => {
  it('shows the published October figures', () => {
    const october = monthlyReportFigures(sampleMonth(9), today);
    expect(october.fieldValue).toBe('2025-10');
    expect(shown(october).texts).toEqual({
      monthlyResultTitle: 'Ekim 2025',
      monthlyCalendarDays: '31',
      monthlyWorkedDays: '23',
      monthlyRemainingDays: '0',
      monthlyProcessedKg: '22,1 ton',
      monthlyProductionScore: '94 / 100',
      monthlyGoodDays: '23',
      monthlyAttentionDays: '0',
      trackedOperationShifts: '23',
      trackedOperationWholeKg: '15.247 kg',
      trackedOperationBacklessKg: '6.853 kg',
      trackedOperationTotalKg: '22.100 kg',
      trackedOperationPurchase: '3.597.880,00 TL',
      trackedOperationRevenue: '4.862.000,00 TL',
      trackedOperationGross: '1.264.120,00 TL',
      trackedOperationMarkup: '35,1%',
      trackedOperationFixed: '672.120,00 TL',
      trackedOperationLabor: '8,00 TL',
      trackedOperationOverhead: '30,41 TL',
      trackedOperationProfit: '592.000,00 TL',
      trackedOperationMargin: '12,2%',
      trackedOperationYieldGap: '+68.600,00 TL',
    });
    expect(october.rows).toHaveLength(23);
    // The month's value is its shifts' values added up; the least worth is the first 919 kg day.
    const rowSum = october.rows.reduce((total, row) => total + (row.gap?.toNumber() ?? 0), 0);
    expect(rowSum).toBe(68600);
    expect(october.worstShift).toMatchObject({ date: '2025-10-01', shift: 'Akşam' });
    expect(october.worstShift?.gap?.toFixed(2)).toBe('2895.00');
    expect(october.rows[1]).toMatchObject({ date: '2025-10-02', dateText: '2 Ekim 2025' });
    expect(october.rows[22]).toMatchObject({ date: '2025-10-31', input: '1.000 kg' });
  });

  it('shows January: no good shift, margin 10,0%, its first row', () => {
    const january = monthlyReportFigures(sampleMonth(0), today);
    expect(shown(january).texts).toMatchObject({
      monthlyResultTitle: 'Ocak 2025',
      monthlyWorkedDays: '23',
      monthlyGoodDays: '0',
      trackedOperationMargin: '10,0%',
    });
    expect(january.rows[0]).toMatchObject({
      date: '2025-01-01',
      id: 'sample:2025-01-01',
      dateText: '1 Ocak 2025',
      shift: 'Akşam',
      customer: 'Örnek Bayi',
      crew: 'Örnek Ekip',
      input: '732 kg',
      status: 'Normal · 81',
      standing: 'fair',
    });
    // +6 × 95 − 1 × 160 + 8 × 195 − 3 × 30 + 2 × 185 − 2 × 10
    expect(january.rows[0]?.gap?.toFixed(2)).toBe('2230.00');
  });

  it('never counts a sample shift as needing attention', () => {
    for (let month = 0; month < 12; month++) {
      expect(
        shown(monthlyReportFigures(sampleMonth(month), today)).texts.monthlyAttentionDays,
      ).toBe('0');
    }
  });
});

describe('shiftStatus', () => {
  it.each<[number, string]>([
    [96, 'İyi · 96'],
    [90, 'İyi · 90'],
    [89, 'Normal · 89'],
    [76, 'Normal · 76'],
  ])('%d → %s', (score, text) => {
    expect(shiftStatus(score)).toBe(text);
  });
});

describe('parseMonthField', () => {
  it.each<[string, number | null]>([
    ['2025-10', 9],
    ['2025-01', 0],
    ['2025-12', 11],
    ['2024-10', null],
    ['2026-01', null],
    ['', null],
    ['2025-13', null],
    ['2025-00', null],
    ['2025', null],
    ['2025-10-01', null],
    ['abcd-ef', null],
  ])('%j → %j', (value, month) => {
    expect(parseMonthField(value)).toBe(month);
  });
});

describe('the shifts a count names', () => {
  const row = (day: number, shift: string, standing: ShiftRow['standing']): ShiftRow => ({
    date: `2026-11-${String(day).padStart(2, '0')}`,
    id: `id-${day}-${shift}`,
    dateText: `${day} Kasım 2026`,
    shift,
    customer: '—',
    crew: '—',
    input: '1.000 kg',
    status: '',
    standing,
    gap: null,
    waiting: false,
  });
  it.each([
    [[row(2, 'Gece', 'good')], ''],
    [[row(2, 'Gece', 'attention'), row(3, 'Gündüz', 'fair')], '2 Kasım · Gece'],
    [
      [1, 2, 3, 4, 5].map((day) => row(day, 'Akşam', 'attention')),
      '1 Kasım · Akşam, 2 Kasım · Akşam, 3 Kasım · Akşam ve 2 vardiya daha',
    ],
  ])('names the rows needing attention, in table order (%#)', (rows, text) => {
    expect(shiftsOfStanding(rows, 'attention')).toBe(text);
  });
});
