import { describe, expect, it } from 'vitest';
import { judgeDay, type ExpectedProduct } from './dailyEntry.calc';
import { shiftVerdict, shiftVerdictText } from './shiftVerdict';

describe('a shift’s verdict', () => {
  it.each([
    [100, 'Çok iyi', 'good', 'Çok iyi · 100'],
    [90, 'Çok iyi', 'good', 'Çok iyi · 90'],
    [89, 'İyi', 'good', 'İyi · 89'],
    [80, 'İyi', 'good', 'İyi · 80'],
    [79, 'Orta', 'fair', 'Orta · 79'],
    [70, 'Orta', 'fair', 'Orta · 70'],
    [69, 'Zayıf', 'attention', 'Zayıf · 69'],
    [60, 'Zayıf', 'attention', 'Zayıf · 60'],
    [59, 'Kötü', 'attention', 'Kötü · 59'],
    [0, 'Kötü', 'attention', 'Kötü · 0'],
    [null, 'Eksik veri', 'attention', 'Eksik veri'],
  ] as const)('scoring %s reads "%s" (%s)', (score, word, standing, text) => {
    expect(shiftVerdict(score)).toMatchObject({ word, standing });
    expect(shiftVerdictText(score)).toBe(text);
  });

  // One product expected at 100 kg: its deviation gives the product points, the gap between the
  // input and the weighed output the balance points.
  const list: ExpectedProduct[] = [
    { label: 'Kalçalı But', group: 'but', groupLabel: 'But Grubu', expected: 100 },
  ];
  it.each([
    ['106', 106, 'Çok iyi'],
    ['100', 100, 'İyi'],
    ['100', 102, 'Orta'],
    ['100', 105, 'Zayıf'],
    ['94', 94, 'Kötü'],
  ])('the daily entry judges %s kg of %d kg input with the same word', (entered, input, word) => {
    const day = judgeDay(list, { 'Kalçalı But': entered }, input);
    expect(day.score).not.toBeNull();
    expect(day.overall.text).toBe(word);
    expect(shiftVerdict(day.score).word).toBe(word);
    expect(day.overall.className).toBe(shiftVerdict(day.score).status);
  });

  it('judges an incomplete day "Eksik veri", as a shift saved that way reads everywhere', () => {
    const day = judgeDay(list, {}, 100);
    expect(day.score).toBeNull();
    expect(day.overall.text).toBe(shiftVerdict(null).word);
  });
});
