import { describe, expect, it } from 'vitest';
import {
  barHeightPercent,
  chartColumns,
  monthFacts,
  plantsYearTable,
  shortMoney,
  yearSums,
  yearTable,
  yearlyCardViews,
} from './yearlyFigures';
import { viewsById } from '../../tests/shownFigures';
import { sampleYearMonths } from '../records/sampleSource';
import { yearlyCardIds } from './yearlyReport.ids';

/** The cards' texts as the page shows them, keyed by element id. */
const cardTexts = (sums: ReturnType<typeof yearSums>) =>
  viewsById(yearlyCardViews(sums), yearlyCardIds).texts;

const months = monthFacts(sampleYearMonths());

describe('year sums and cards', () => {
  it('give the published start-up figures', () => {
    expect(cardTexts(yearSums(months))).toEqual({
      yearlyProcessedKg: '239,5 ton',
      yearlyScore: '89,8 / 100',
      yearlyWorkedDays: '261',
      yearlyShifts: '261',
      yearlyPurchase: '38.990.600,00 TL',
      yearlyRevenue: '52.690.000,00 TL',
      yearlyGross: '13.699.400,00 TL',
      yearlyMarkup: '35,1%',
      yearlyFixed: '7.726.400,00 TL',
      yearlyLabor: '8,00 TL',
      yearlyOverhead: '24,26 TL',
      yearlyProfit: '5.973.000,00 TL',
      yearlyMargin: '11,3%',
      // The sample shifts valued at the initial standards, October's 68.600 TL among them.
      yearlyYieldGap: '+761.000,00 TL',
      yearlyYieldGapShifts: '261 / 261',
    });
  });

  it('show ratios of an empty year as missing, not NaN', () => {
    const texts = cardTexts(yearSums([]));
    expect(texts.yearlyMargin).toBe('—');
    expect(texts.yearlyLabor).toBe('—');
    expect(texts.yearlyProcessedKg).toBe('0,0 ton');
    expect(texts.yearlyYieldGap).toBe('—');
  });
});

describe('short card form', () => {
  it.each<[number, string | null]>([
    [38_990_600, '38,99 mn TL'],
    [5_973_000, '5,97 mn TL'],
    [1_000_000, '1,00 mn TL'],
    [999_999, null],
    [-2_345_000, '-2,35 mn TL'],
    [NaN, null],
  ])('%d → %s', (value, short) => {
    expect(shortMoney(value)).toBe(short);
  });
});

describe('chart', () => {
  it.each<[number, number, number]>([
    [22.1, 22.1, 100],
    [1, 100, 8],
    [8, 100, 8],
    [50, 100, 50],
    [0, 100, 8],
    [5, 0, 8],
  ])('a bar of %d against %d is %d %%', (value, largest, height) => {
    expect(barHeightPercent(value, largest)).toBe(height);
  });

  it('scales each measure to its largest month', () => {
    const volume = chartColumns('volume', months);
    expect(volume[9]).toMatchObject({
      heightPercent: 100,
      tooltip: 'Ekim: 22,1 ton',
      label: '22,1 ton',
      shortMonth: 'Eki',
    });
    expect(volume[0]?.heightPercent).toBeCloseTo(80.5, 1);
    const efficiency = chartColumns('efficiency', months);
    expect(efficiency[0]?.heightPercent).toBeCloseTo(90.4, 1);
    expect(efficiency[0]?.tooltip).toBe('Ocak: 85 puan');
    const profit = chartColumns('profit', months);
    expect(
      profit.map((column) => column.label).filter((_, month) => month === 0 || month === 9),
    ).toEqual(['392 bin', '592 bin']);
    expect(profit[9]?.tooltip).toBe('Ekim: 592.000,00 TL');
    expect(profit.map((column) => column.shortMonth).join(' ')).toBe(
      'Oca Şub Mar Nis May Haz Tem Ağu Eyl Eki Kas Ara',
    );
  });
});

describe('comparison table', () => {
  it('adds up the volume table month by month', () => {
    const table = yearTable('volume', months);
    expect(table.title).toBe('12 Aylık Hacim Karşılaştırması');
    expect(table.head).toEqual([
      'Ay',
      'Vardiya',
      'Çalışılan Gün',
      'İri Piliç',
      'Sırtsız Göğüs',
      'Toplam Giriş',
    ]);
    expect(table.rows.map((row) => row.slice(0, 2).concat(row.slice(3)))).toEqual([
      ['Ocak', '23', '12.281 kg', '5.519 kg', '17,8 ton'],
      ['Şubat', '20', '12.694 kg', '5.706 kg', '18,4 ton'],
      ['Mart', '21', '13.181 kg', '5.919 kg', '19,1 ton'],
      ['Nisan', '22', '12.905 kg', '5.795 kg', '18,7 ton'],
      ['Mayıs', '22', '13.935 kg', '6.265 kg', '20,2 ton'],
      ['Haziran', '21', '13.523 kg', '6.077 kg', '19,6 ton'],
      ['Temmuz', '23', '14.698 kg', '6.602 kg', '21,3 ton'],
      ['Ağustos', '21', '14.350 kg', '6.450 kg', '20,8 ton'],
      ['Eylül', '22', '13.389 kg', '6.011 kg', '19,4 ton'],
      ['Ekim', '23', '15.247 kg', '6.853 kg', '22,1 ton'],
      ['Kasım', '20', '14.905 kg', '6.695 kg', '21,6 ton'],
      ['Aralık', '23', '14.144 kg', '6.356 kg', '20,5 ton'],
    ]);
    expect(table.totals).toEqual([
      'Yıl toplamı',
      '261',
      '261',
      '165.252 kg',
      '74.248 kg',
      '239,5 ton',
    ]);
  });

  it('shows scores and finance in the other measures', () => {
    const efficiency = yearTable('efficiency', months);
    expect(efficiency.rows.map((row) => row[4])).toEqual(
      [85, 88, 90, 87, 91, 89, 93, 92, 88, 94, 91, 90].map((score) => `${score} / 100`),
    );
    expect(efficiency.totals).toEqual(['Yıl toplamı', '261', '261', '239,5 ton', '89,8 / 100']);

    const profit = yearTable('profit', months);
    expect(profit.title).toBe('12 Aylık Net Kâr Karşılaştırması');
    expect(profit.rows[9]).toEqual([
      'Ekim',
      '22,1 ton',
      '3.597.880,00 TL',
      '4.862.000,00 TL',
      '672.120,00 TL',
      '592.000,00 TL',
      '12,2%',
    ]);
    expect(profit.totals).toEqual([
      'Yıl toplamı',
      '239,5 ton',
      '38.990.600,00 TL',
      '52.690.000,00 TL',
      '7.726.400,00 TL',
      '5.973.000,00 TL',
      '11,3%',
    ]);
  });
});

describe('plant table', () => {
  it('gives each plant’s year a row and every plant’s year the total', () => {
    const empty = sampleYearMonths().map((month) => ({
      ...month,
      sums: {
        ...month.sums,
        shifts: 0,
        workedDays: 0,
        volumeKg: 0,
        score: null,
        yieldGapShifts: 0,
      },
    }));
    const table = plantsYearTable(
      [
        { plant: 'İkinci Tesis', months: sampleYearMonths() },
        { plant: 'Merkez Tesis', months: empty },
      ],
      months,
    );
    expect(table.head).toEqual([
      'Tesis',
      'Vardiya',
      'Çalışılan Gün',
      'Toplam Giriş',
      'Üretim Puanı',
      'Tahmini Alış',
      'Tahmini Satış',
      'Net Kâr',
      'Verim Farkının Değeri',
    ]);
    expect(table.rows[0]).toEqual([
      'İkinci Tesis',
      '261',
      '261',
      '239,5 ton',
      '89,8 / 100',
      '38.990.600,00 TL',
      '52.690.000,00 TL',
      '5.973.000,00 TL',
      '+761.000,00 TL',
    ]);
    // A plant without a score or a valued shift shows them as missing, never as zero.
    expect(table.rows[1]?.slice(0, 5)).toEqual(['Merkez Tesis', '0', '0', '0,0 ton', '—']);
    expect(table.rows[1]?.[8]).toBe('—');
    expect(table.totals.slice(0, 2)).toEqual(['Tüm tesisler', '261']);
  });
});
