import { describe, expect, it } from 'vitest';
import { parseDecimalInput } from './formats';
import { groupedAmount, thousandsHint, turkishNumberWords } from './thousandsHint';

describe('thousandsHint', () => {
  it.each<[string, string | null]>([
    // Grouped, and read a thousand times too small.
    ['1.850', '1,85 olarak okundu. Bin sekiz yüz elli için 1850 yazın.'],
    ['22.000', '22 olarak okundu. Yirmi iki bin için 22000 yazın.'],
    ['16.500', '16,5 olarak okundu. On altı bin beş yüz için 16500 yazın.'],
    ['2.025', '2,025 olarak okundu. İki bin yirmi beş için 2025 yazın.'],
    ['3.000', '3 olarak okundu. Üç bin için 3000 yazın.'],
    [' 1.850 ', '1,85 olarak okundu. Bin sekiz yüz elli için 1850 yazın.'],
    // Grouped, and not read at all.
    [
      '1.250.000',
      'Okunamadı: nokta binlik ayırıcı olarak okunmaz. Bir milyon iki yüz elli bin için 1250000 yazın.',
    ],
    [
      '1.850,5',
      'Okunamadı: nokta binlik ayırıcı olarak okunmaz. Bin sekiz yüz elli virgül beş için 1850,5 yazın.',
    ],
    // Not grouped: a decimal point, a leading zero, plain digits, a comma, nothing.
    ['1.5', null],
    ['12.50', null],
    ['0.750', null],
    ['1234', null],
    ['1,850', null],
    ['1850,5', null],
    ['1234.567', null],
    ['1.850,', null],
    ['.850', null],
    ['', null],
  ])('"%s"', (text, hint) => {
    expect(thousandsHint(text)).toBe(hint);
  });

  it('names the value exactly as the parser reads it', () => {
    for (const text of ['1.850', '22.000', '16.500', '999.999', '1.001']) {
      const grouped = groupedAmount(text);
      expect(grouped?.read?.toNumber(), text).toBe(parseDecimalInput(text));
      expect(grouped?.readText?.replace(',', '.'), text).toBe(String(parseDecimalInput(text)));
    }
    expect(groupedAmount('1.250.000')?.read).toBeNull();
  });
});

describe('turkishNumberWords', () => {
  it.each<[string, string]>([
    ['1850', 'bin sekiz yüz elli'],
    ['22000', 'yirmi iki bin'],
    ['16500', 'on altı bin beş yüz'],
    ['1250000', 'bir milyon iki yüz elli bin'],
    ['100000', 'yüz bin'],
    ['1001', 'bin bir'],
    ['2025', 'iki bin yirmi beş'],
    [
      '999999999',
      'dokuz yüz doksan dokuz milyon dokuz yüz doksan dokuz bin dokuz yüz doksan dokuz',
    ],
    ['1850,5', 'bin sekiz yüz elli virgül beş'],
    ['1000,05', 'bin virgül sıfır beş'],
    ['1000,25', 'bin virgül yirmi beş'],
    ['1000000000', 'bir milyar'],
    ['1100', 'bin yüz'],
    ['0', 'sıfır'],
  ])('%s', (digits, words) => {
    expect(turkishNumberWords(digits)).toBe(words);
  });
});
