import { describe, expect, it } from 'vitest';
import { comparisonRows, formatSignedKg, formatWholeKg, overallVerdict } from './recordComparison';
import { records } from './sampleYear';

describe('comparisonRows', () => {
  it('gives the published rows of the 1 October 2025 record (919 kg)', () => {
    const shown = comparisonRows(919).map((row) => [
      row.group,
      row.product,
      formatWholeKg(row.expectedKg),
      formatWholeKg(row.actualKg),
      formatSignedKg(row.differenceKg),
      row.verdict,
    ]);
    expect(shown).toEqual([
      ['But Grubu', 'Kalçalı But', '241 kg', '248 kg', '+7 kg', 'İyi işçilik'],
      ['Kanat Grubu', 'Uçlu Kanat', '76 kg', '74 kg', '-2 kg', 'Orta işçilik'],
      ['Göğüs Grubu', 'Kemiksiz Derili Göğüs', '265 kg', '276 kg', '+11 kg', 'İyi işçilik'],
      ['Göğüs Grubu', 'Çorbalık', '96 kg', '92 kg', '-4 kg', 'İyi işçilik'],
      ['Sırtsız Göğüs', 'Kemiksiz Derili Göğüs', '153 kg', '156 kg', '+3 kg', 'İyi işçilik'],
      ['Kemik / Fire', 'Kemik / Fire', '76 kg', '73 kg', '-3 kg', 'İyi işçilik'],
    ]);
  });

  it('adds up to the input and rates only the wing row average, for every sample record', () => {
    for (const record of records) {
      const rows = comparisonRows(record.inputKg);
      expect(
        rows.reduce((sum, row) => sum + row.actualKg, 0),
        record.date,
      ).toBe(record.inputKg);
      expect(
        rows.map((row) => row.verdict),
        record.date,
      ).toEqual([
        'İyi işçilik',
        'Orta işçilik',
        'İyi işçilik',
        'İyi işçilik',
        'İyi işçilik',
        'İyi işçilik',
      ]);
    }
  });
});

describe('display of amounts and the overall verdict', () => {
  it.each([
    [formatSignedKg(0), '0 kg'],
    [formatSignedKg(-12), '-12 kg'],
    [formatSignedKg(1150), '+1.150 kg'],
    [formatWholeKg(1150), '1.150 kg'],
    [overallVerdict(89), 'Normal işçilik'],
    [overallVerdict(90), 'İyi işçilik'],
  ])('%s reads %s', (shown, expected) => {
    expect(shown).toBe(expected);
  });
});
