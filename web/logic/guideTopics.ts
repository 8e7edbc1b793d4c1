import { helpTopics, type HelpTopic } from './app/context';

// The guide's topics and the small rules that need no page.

export type GuideTopic = 'overview' | HelpTopic | 'backup';

/** The overview, one topic for each page in menu order, and the backups. */
export const guideTopicKeys: readonly GuideTopic[] = ['overview', ...helpTopics, 'backup'];

/** Unknown keys fall back to the overview, so the guide always shows one article. */
export function guideTopicFor(key: string | null | undefined): GuideTopic {
  return (guideTopicKeys as readonly string[]).includes(key ?? '')
    ? (key as GuideTopic)
    : 'overview';
}

/** Dialog height in CSS pixels: the window less a margin, undone by the body zoom, never under 320. */
export function guideMaxHeight(innerHeight: number, zoom: number): number {
  const safeZoom = Number.isFinite(zoom) && zoom > 0 ? zoom : 1;
  return Math.max(320, innerHeight / safeZoom - 44);
}

/** Reads a CSS zoom value such as "1.25" or "125%"; anything else counts as 1. */
export function parseZoom(value: string | null | undefined): number {
  const text = (value ?? '').trim();
  if (text === '' || text === 'normal') return 1;
  const number = Number.parseFloat(text);
  if (!Number.isFinite(number) || number <= 0) return 1;
  return text.endsWith('%') ? number / 100 : number;
}
