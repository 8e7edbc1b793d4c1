import type Big from 'big.js';

/** How a figure reads: above zero, below zero, or neither (zero or not formed). */
export type Tone = 'positive' | 'negative' | 'neutral';

/** A figure as a page shows it; without a tone its colour is left as it is. */
export interface FigureView {
  readonly text: string;
  readonly tone?: Tone;
}

export function toneOf(value: Big | number | null): Tone {
  if (value === null) return 'neutral';
  const sign = typeof value === 'number' ? Math.sign(value) : value.cmp(0);
  if (sign > 0) return 'positive';
  return sign < 0 ? 'negative' : 'neutral';
}

/** Views keyed by element id, as the page shows them: their texts, and the ids that read negative. */
export function viewsById<Name extends string>(
  views: Readonly<Record<Name, FigureView>>,
  ids: Readonly<Record<Name, string>>,
): { texts: Record<string, string>; negative: string[] } {
  const entries = Object.entries(views) as [Name, FigureView][];
  return {
    texts: Object.fromEntries(entries.map(([name, view]) => [ids[name], view.text])),
    negative: entries.filter(([, view]) => view.tone === 'negative').map(([name]) => ids[name]),
  };
}
