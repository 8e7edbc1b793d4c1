import type { FigureView } from '../logic/figureView';

// Unit tests compare figures as the page shows them: each view's text under its element id.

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
