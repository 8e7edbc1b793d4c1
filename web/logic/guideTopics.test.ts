import { describe, expect, it } from 'vitest';
import { guideMaxHeight, guideTopicFor, parseZoom } from './guideTopics';

describe('guide topics', () => {
  it('keeps known keys and falls back to the overview', () => {
    expect(guideTopicFor('reports')).toBe('reports');
    expect(guideTopicFor('backup')).toBe('backup');
    expect(guideTopicFor('settings')).toBe('overview');
    expect(guideTopicFor(undefined)).toBe('overview');
  });

  it('fits the height to the zoomed window, never below 320', () => {
    expect(guideMaxHeight(700, 1.25)).toBe(516);
    expect(guideMaxHeight(300, 1.25)).toBe(320);
    expect(guideMaxHeight(900, 1)).toBe(856);
    expect(guideMaxHeight(900, Number.NaN)).toBe(856);
  });

  it('reads zoom values', () => {
    expect(parseZoom('1.25')).toBe(1.25);
    expect(parseZoom('125%')).toBe(1.25);
    expect(parseZoom('')).toBe(1);
    expect(parseZoom('normal')).toBe(1);
  });
});
