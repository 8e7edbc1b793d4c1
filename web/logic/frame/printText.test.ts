import { describe, expect, it } from 'vitest';
import {
  headerText,
  monthSubject,
  printDateText,
  printFileName,
  recordSubject,
  yearSubject,
} from './printText';

describe('a printout’s names', () => {
  const printedAt = new Date(2027, 0, 3, 9, 30);

  it.each([
    {
      subject: monthSubject('2026-11'),
      header: 'Örnek İşletme · Aylık Rapor · Kasım 2026 · Yazdırma tarihi 03.01.2027',
      file: 'Aylık Rapor Kasım 2026',
    },
    {
      subject: yearSubject(' 2026 '),
      header: 'Örnek İşletme · Yıllık Rapor · 2026 · Yazdırma tarihi 03.01.2027',
      file: 'Yıllık Rapor 2026',
    },
    {
      subject: recordSubject('2026-11-04', 'Gece'),
      header: 'Örnek İşletme · Günlük Kayıt · 4 Kasım 2026 · Gece · Yazdırma tarihi 03.01.2027',
      file: 'Günlük Kayıt 4 Kasım 2026 Gece',
    },
    // The day as the record's heading shows it reads the same.
    {
      subject: recordSubject(' 4 Kasım 2026 ', 'Gece'),
      header: 'Örnek İşletme · Günlük Kayıt · 4 Kasım 2026 · Gece · Yazdırma tarihi 03.01.2027',
      file: 'Günlük Kayıt 4 Kasım 2026 Gece',
    },
    // A day with no shift shown prints as the day alone.
    {
      subject: recordSubject('2026-11-04', ''),
      header: 'Örnek İşletme · Günlük Kayıt · 4 Kasım 2026 · Yazdırma tarihi 03.01.2027',
      file: 'Günlük Kayıt 4 Kasım 2026',
    },
    // A page without a selection of its own: its name and nothing after it.
    {
      subject: { title: 'Bütün Piliç', period: '' },
      header: 'Örnek İşletme · Bütün Piliç · Yazdırma tarihi 03.01.2027',
      file: 'Bütün Piliç',
    },
  ])('$file', ({ subject, header, file }) => {
    expect(headerText('Örnek İşletme', subject, printedAt)).toBe(header);
    expect(printFileName(subject)).toBe(file);
  });

  it('keeps characters a file name cannot hold out of the name', () => {
    expect(printFileName({ title: 'Rapor: A/B', period: '1 · 2' })).toBe('Rapor A B 1 2');
  });

  it('writes the print date as dd.mm.yyyy', () => {
    expect(printDateText(new Date(2026, 10, 9))).toBe('09.11.2026');
    expect(printDateText(new Date(2027, 0, 3, 23, 59))).toBe('03.01.2027');
  });

  it('leaves a month it cannot read as it came', () => {
    expect(monthSubject('2026-13')).toEqual({ title: 'Aylık Rapor', period: '2026-13' });
  });
});
