import { describe, expect, it } from 'vitest';
import { sampleMonth, sampleYearMonths } from '../records/sampleSource';
import { shiftsExportTable, yearExportTable } from './exportTables';
import { monthFacts } from './yearlyFigures';

const october = sampleMonth(9).shifts;
const year = sampleYearMonths();

describe('exports on a shared server', () => {
  it('begin every shift row with its plant, and leave the table of one computer as it was', () => {
    const alone = shiftsExportTable('Ekim 2025', october);
    const plants = ['Merkez Tesis', 'İkinci Tesis'];
    const shared = shiftsExportTable(
      'Ekim 2025',
      october.map((shift, index) => ({ ...shift, plant: plants[index % 2] ?? '' })),
      true,
    );
    expect(alone.columns.map((column) => column.title)).not.toContain('Tesis');
    expect(shared.columns).toEqual([{ title: 'Tesis', kind: 'text', width: 18 }, ...alone.columns]);
    expect(shared.rows.slice(0, 2)).toEqual([
      ['Merkez Tesis', ...(alone.rows[0] ?? [])],
      ['İkinci Tesis', ...(alone.rows[1] ?? [])],
    ]);
  });

  it('name the plant of a year, and add each plant’s year after the whole', () => {
    const alone = yearExportTable(2025, monthFacts(year));
    const own = yearExportTable(2025, monthFacts(year), { plant: 'Merkez Tesis' });
    expect(own.rows).toEqual(alone.rows.map((row) => ['Merkez Tesis', ...row]));

    const every = yearExportTable(2025, monthFacts(year), {
      plant: 'Tüm tesisler',
      plants: [
        { plant: 'İkinci Tesis', months: year },
        { plant: 'Merkez Tesis', months: year },
      ],
    });
    expect(every.columns[0]?.title).toBe('Tesis');
    expect(every.rows).toHaveLength(15);
    expect(every.rows.slice(12).map((row) => row.slice(0, 3))).toEqual([
      ['Tüm tesisler', 'Yıl toplamı', 261],
      ['İkinci Tesis', 'Yıl toplamı', 261],
      ['Merkez Tesis', 'Yıl toplamı', 261],
    ]);
    expect(every.rows[13]?.slice(1)).toEqual(alone.rows[12]);
  });
});
