import { describe, expect, it } from 'vitest';
import { parseTypedDate, typedDateProblem } from './typedDate';

describe('parseTypedDate', () => {
  it.each([
    ['11.11.2026', '2026-11-11'],
    ['1.2.2026', '2026-02-01'],
    ['01.02.2026', '2026-02-01'],
    ['1.02.2026', '2026-02-01'],
    ['  5.10.2025 ', '2025-10-05'],
    ['5/10/2025', '2025-10-05'],
    ['5-10-2025', '2025-10-05'],
    ['29.02.2024', '2024-02-29'],
    ['31.12.2025', '2025-12-31'],
  ])('reads "%s" as %s', (text, date) => {
    expect(parseTypedDate(text)).toBe(date);
  });

  it.each([
    ['31.02.2026', 'a day February lacks'],
    ['29.02.2025', 'a leap day outside a leap year'],
    ['31.04.2026', 'a day April lacks'],
    ['00.10.2025', 'day zero'],
    ['10.13.2025', 'month 13'],
    ['10.00.2025', 'month zero'],
    ['11.11.26', 'a two-digit year'],
    ['11.11.0026', 'a year with a leading zero'],
    ['11.11/2026', 'mixed separators'],
    ['11 11 2026', 'spaces as separators'],
    ['2026-11-11', 'the year first'],
    ['11.11.2026.', 'a trailing dot'],
    ['111.1.2026', 'a three-digit day'],
    ['11.11.2026 12:00', 'a time after the date'],
    ['bugün', 'words'],
    ['', 'nothing'],
  ])('refuses "%s" (%s)', (text) => {
    expect(parseTypedDate(text)).toBeNull();
  });
});

describe('typedDateProblem', () => {
  it.each([
    ['31.11.2026', 'Kasım 2026 30 gün çeker; 31.11.2026 diye bir gün yok.'],
    ['29.02.2025', 'Şubat 2025 28 gün çeker; 29.02.2025 diye bir gün yok.'],
    [' 00.10.2025', 'Ekim 2025 31 gün çeker; 00.10.2025 diye bir gün yok.'],
    ['10.13.2025', 'Tarihi gg.aa.yyyy biçiminde yazın, örneğin 01.10.2025.'],
    ['11.11.26', 'Tarihi gg.aa.yyyy biçiminde yazın, örneğin 01.10.2025.'],
    ['', 'Tarihi gg.aa.yyyy biçiminde yazın, örneğin 01.10.2025.'],
    ['11.11.2026', ''],
  ])('says of "%s": %s', (text, problem) => {
    expect(typedDateProblem(text)).toBe(problem);
  });
});
