import { describe, expect, test } from 'vitest';
import { useAppWindow, viewport, waitFor } from './webkitApp';

const app = useAppWindow();

/**
 * What the window shows down its left and right edges, found by hit testing: window
 * pixels in both engines, where element rectangles inside the zoomed body are not.
 */
const frameEdges = () => {
  const partAt = (x: number, y: number): string => {
    const hit = document.elementFromPoint(x, y);
    if (hit === null) return 'nothing';
    if (hit.closest('.side-navigation-footer') !== null) return 'navigation footer';
    if (hit.closest('.side-navigation') !== null) return 'side navigation';
    if (hit.closest('.top') !== null) return 'top bar';
    return 'page';
  };
  const down = (x: number): string[] => {
    const parts: string[] = [];
    for (let y = 0; y < innerHeight; y += 1) {
      const part = partAt(x, y);
      if (parts.at(-1) !== part) parts.push(part);
    }
    return parts;
  };
  return {
    leftEdge: down(2),
    rightEdge: down(innerWidth - 2),
    sidewaysOverflow: document.documentElement.scrollWidth - innerWidth,
  };
};

/** The top bar spans the window; under it the side navigation reaches the window's foot. */
const fittingFrame = {
  leftEdge: ['top bar', 'side navigation', 'navigation footer'],
  rightEdge: ['top bar', 'page'],
  sidewaysOverflow: 0,
};

async function expectFrameFits(where: string): Promise<void> {
  await waitFor(`the frame to fit the window on ${where}`, async () => {
    const seen = await app().evaluate(frameEdges);
    return { done: JSON.stringify(seen) === JSON.stringify(fittingFrame), seen };
  });
}

async function expectFrameFitsScrolled(where: string): Promise<void> {
  await expectFrameFits(where);
  await app().evaluate(() => {
    scrollTo(0, document.documentElement.scrollHeight);
  });
  await expectFrameFits(`${where}, scrolled to its end`);
  await app().evaluate(() => {
    scrollTo(0, 0);
  });
}

const looks = () => ({
  scaled: document.body.classList.contains('font-scale-active'),
  zoom: getComputedStyle(document.body).zoom,
  bodyText: getComputedStyle(document.body).fontSize,
});

describe('settings: the largest text and zoom keep the frame inside the window', () => {
  test('saved from the dialog, applied on several pages and kept after a reload', async () => {
    await app().open();
    expect(await app().evaluate(() => ({ width: innerWidth, height: innerHeight }))).toEqual(
      viewport,
    );
    await expectFrameFitsScrolled('the whole chicken page at normal size');
    expect(await app().evaluate(looks)).toEqual({ scaled: false, zoom: '1', bodyText: '14px' });

    await app().click('#headerSettingsBtn');
    await app().expectClass('#settingsOverlay', 'open');
    await app().expectState('#settingsSaveBtn', 'disabled', (state) => !state.enabled);
    await app().selectOption('#uiScaleSelect', 'xxlarge');
    await app().selectOption('#uiZoomSelect', 'zoom125');
    await app().expectText('#settingsSaveStatus', 'Kaydedilmemiş değişiklikler var.');
    await app().click('#settingsSaveBtn');
    await app().expectText('#settingsSaveStatus', 'Ayarlar kaydedildi.');
    await app().click('#settingsCloseBtn');
    await app().expectVisible('#settingsOverlay', false);
    const zoomed = await app().evaluate(looks);
    expect(zoomed).toMatchObject({ scaled: true, zoom: '1.25' });

    for (const tab of ['#module1Tab', '#module3Tab', '#trackingEntryTab', '#trackingMonthlyTab']) {
      await app().click(tab);
      await app().expectAttribute(tab, 'aria-selected', 'true');
      await expectFrameFitsScrolled(tab);
    }

    await app().reload();
    expect(await app().evaluate(looks)).toEqual(zoomed);
    await expectFrameFitsScrolled('the reopened page');
  });
});
