import { beforeAll, describe, expect, it } from 'vitest';

let core: NonNullable<typeof globalThis.verimoraSplashCore>;

beforeAll(async () => {
  // The script publishes its pure parts on globalThis; in node there is no splash to start.
  await import('./splash.inline.js');
  if (globalThis.verimoraSplashCore === undefined) throw new Error('splash core not published');
  core = globalThis.verimoraSplashCore;
});

describe('splash progress', () => {
  it.each([
    [0, 0],
    [220, 18],
    [500, 29],
    [1040, 36],
    [1080, 44],
    [1085, 46],
    [1130, 55],
    [1880, 78],
    [2400, 100],
    [5000, 100],
  ])('shows %i ms as %i%%', (ms, percent) => {
    expect(core.percentAt(ms)).toBe(percent);
  });

  it('eases each segment: halfway is the midpoint, a tenth is 2.8 % of the way', () => {
    expect(core.progressAt(1085)).toBeCloseTo(45.5, 10);
    expect(core.progressAt(1040 + 9)).toBeCloseTo(36 + 19 * 0.028, 10);
    expect(core.progressAt(2401)).toBe(100);
  });

  it('never goes backwards', () => {
    let previous = 0;
    for (let ms = 0; ms <= 2400; ms += 5) {
      const value = core.progressAt(ms);
      expect(value).toBeGreaterThanOrEqual(previous);
      previous = value;
    }
  });
});

describe('splash status text', () => {
  it.each([
    [0, 'Sistem hazırlanıyor…'],
    [1079, 'Sistem hazırlanıyor…'],
    [1080, 'Veriler doğrulanıyor…'],
    [1879, 'Veriler doğrulanıyor…'],
    [1880, 'Çalışma alanı açılıyor…'],
    [2400, 'Çalışma alanı açılıyor…'],
  ])('at %i ms reads %s', (ms, text) => {
    expect(core.statusAt(ms)).toBe(text);
  });
});

describe('splash scenes', () => {
  it('draws the second scene among the four others, never the first', () => {
    const seen = new Set<string>();
    for (let a = 0; a < 5; a += 1) {
      for (let b = 0; b < 4; b += 1) {
        const draws = [(a + 0.5) / 5, (b + 0.5) / 4];
        const { first, second } = core.chooseScenes(() => draws.shift() ?? 0, 5);
        expect(first).toBe(a);
        expect(second).toBe((a + 1 + b) % 5);
        expect(second).not.toBe(first);
        seen.add(`${first}-${second}`);
      }
    }
    expect(seen.size).toBe(20);
  });

  it('keeps a single scene as both first and second', () => {
    expect(core.chooseScenes(() => 0.99, 1)).toEqual({ first: 0, second: 0 });
  });

  it('counts the time still missing to the minimum display', () => {
    expect(core.remainingAt(500)).toBe(1900);
    expect(core.remainingAt(3000)).toBe(0);
  });
});
