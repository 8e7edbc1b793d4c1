import { describe, expect, it } from 'vitest';
import { isTabKey, wrapFocusIndex } from './dom';

describe('focus wrapping', () => {
  it('wraps Tab only at the ends', () => {
    expect(wrapFocusIndex(4, 5, false)).toBe(0);
    expect(wrapFocusIndex(0, 5, true)).toBe(4);
    expect(wrapFocusIndex(2, 5, false)).toBeNull();
    expect(wrapFocusIndex(-1, 5, false)).toBe(0);
  });
});

describe('the Tab key', () => {
  it.each([
    ['Tab', 'Tab', true],
    // WebKitGTK's Shift+Tab
    ['Unidentified', 'Tab', true],
    ['Unidentified', 'KeyQ', false],
    ['Enter', 'Enter', false],
  ])('key %s with code %s is Tab: %s', (key, code, expected) => {
    expect(isTabKey({ key, code })).toBe(expected);
  });
});
