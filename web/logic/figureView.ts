import type Big from 'big.js';
import { requireById, writeText } from './dom';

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

/** The elements of a page's figures, looked up once; a missing one is a build fault and throws. */
export function figureElements<Name extends string>(
  ids: Readonly<Record<Name, string>>,
): Record<Name, HTMLElement> {
  const entries = Object.entries(ids) as [Name, string][];
  return Object.fromEntries(entries.map(([name, id]) => [name, requireById(id)])) as Record<
    Name,
    HTMLElement
  >;
}

/**
 * Writes a figure's text; a toned figure marks `marked` (the figure itself unless given) with the
 * class `negative` while it reads below zero.
 */
export function writeToned(element: Element, view: FigureView, marked: Element = element): void {
  writeText(element, view.text);
  if (view.tone !== undefined) marked.classList.toggle('negative', view.tone === 'negative');
}
