import { describe, expect, it } from 'vitest';
import { weightedScoreOf } from './monthSums';

describe('a month of saved shifts as the reports read it', () => {
  it('weights a score by kilograms, half up, and leaves it out when nothing weighs', () => {
    const cases: [Record<string, string>, number | null][] = [
      [{}, null],
      [{ '90': '0' }, null],
      [{ '90': '1', '91': '1' }, 91],
      [{ '90': '3', '91': '1' }, 90],
      [{ '0': '5' }, 0],
      [{ '100': '0.001', '50': '999.999' }, 50],
    ];
    for (const [groups, score] of cases)
      expect(weightedScoreOf(groups), JSON.stringify(groups)).toBe(score);
  });
});
