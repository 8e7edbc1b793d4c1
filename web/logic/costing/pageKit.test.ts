import Big from 'big.js';
import { describe, expect, it } from 'vitest';
import { judgeFigures, type ProblemRules } from './pageKit';
import { toneOf } from '../figureView';

type Problem = 'tooHeavy' | 'partsHeavier' | 'countInvalid';
interface Figures {
  problems: Problem[];
  excessGrams: number;
}

const rules: ProblemRules<Problem, { weight: string }, Figures> = {
  tooHeavy: { message: 'Ağırlık çok yüksek.', fieldId: 'weight', withholds: true },
  partsHeavier: {
    message: (input, figures) => `${input.weight} kg piliçte ${figures.excessGrams} g fazla.`,
    withholds: false,
  },
};

describe('judgeFigures', () => {
  it.each([
    ['no problem', [], true, true, [], []],
    [
      'a problem that leaves the figures states itself with its numbers',
      ['partsHeavier'],
      true,
      true,
      ['2 kg piliçte 40 g fazla.'],
      [],
    ],
    [
      'a withholding problem hides the figures and the messages about them',
      ['partsHeavier', 'tooHeavy'],
      true,
      false,
      ['Ağırlık çok yüksek.'],
      ['weight'],
    ],
    [
      'unusable figures are withheld; only withholding problems are said',
      ['partsHeavier'],
      false,
      false,
      [],
      [],
    ],
    ['a problem the page shows elsewhere says nothing here', ['countInvalid'], true, true, [], []],
  ] as const)('%s', (_name, problems, usable, shown, messages, invalid) => {
    const figures: Figures = { problems: [...problems], excessGrams: 40 };
    const judged = judgeFigures({ weight: '2' }, figures, rules, usable);
    expect(judged.figures).toBe(shown ? figures : null);
    expect(judged.messages).toEqual(messages);
    expect([...judged.invalid]).toEqual(invalid);
  });
});

describe('toneOf', () => {
  it.each([
    ['12.5', 'positive'],
    ['-0.01', 'negative'],
    ['0', 'neutral'],
    [null, 'neutral'],
  ] as const)('%s reads %s', (value, tone) => {
    expect(toneOf(value === null ? null : new Big(value))).toBe(tone);
  });
});
