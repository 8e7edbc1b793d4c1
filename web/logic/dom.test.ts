import { describe, expect, it } from 'vitest';
import { wrapFocusIndex } from './dom';

describe('focus wrapping', () => {
  it('wraps Tab only at the ends', () => {
    expect(wrapFocusIndex(4, 5, false)).toBe(0);
    expect(wrapFocusIndex(0, 5, true)).toBe(4);
    expect(wrapFocusIndex(2, 5, false)).toBeNull();
    expect(wrapFocusIndex(-1, 5, false)).toBe(0);
  });
});
