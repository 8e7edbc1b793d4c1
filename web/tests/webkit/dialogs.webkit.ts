import { Key } from 'selenium-webdriver';
import { describe, expect, test } from 'vitest';
import { useAppWindow } from './webkitApp';

const app = useAppWindow();

/** What has the focus: its id, or its tag and text; "outside" when not in the dialog box. */
const focusInside = (overlayId: string): string => {
  const active = document.activeElement;
  const box = document.querySelector(`#${overlayId} [role="dialog"]`);
  if (active === null || !box?.contains(active)) return 'outside';
  return active.id !== '' ? active.id : `${active.tagName}:${active.textContent.trim()}`;
};

/** The controls a user can reach in the dialog box, in page order. */
const reachable = (overlayId: string): string[] =>
  [
    ...document.querySelectorAll<HTMLElement>(
      `#${overlayId} [role="dialog"] :is(a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"]))`,
    ),
  ]
    .filter((element) => element.offsetParent !== null)
    .map((element) =>
      element.id !== '' ? element.id : `${element.tagName}:${element.textContent.trim()}`,
    );

async function openAbout(): Promise<string[]> {
  await app().open();
  await app().click('#brandAboutBtn');
  await app().expectClass('#aboutOverlay', 'open');
  await app().expectClass('body', 'modal-open');
  await app().expectFocused('#aboutCloseBtn');
  const controls = await app().evaluate(reachable, 'aboutOverlay');
  expect(controls.length).toBeGreaterThan(2);
  expect(controls[0]).toBe('aboutCloseBtn');
  return controls;
}

describe('a dialog keeps the keyboard inside until it closes', () => {
  test('about: Tab goes round inside, Escape closes and focus goes back', async () => {
    const controls = await openAbout();
    // Twice round, back at the close button each time.
    const forward: string[] = [];
    for (let press = 0; press < 2 * controls.length; press += 1) {
      await app().press(Key.TAB);
      forward.push(await app().evaluate(focusInside, 'aboutOverlay'));
    }
    const round = [...controls.slice(1), controls[0]];
    expect(forward).toEqual([...round, ...round]);

    await app().press(Key.ESCAPE);
    await app().expectVisible('#aboutOverlay', false);
    await app().expectClass('body', 'modal-open', false);
    await app().expectFocused('#brandAboutBtn');
  });

  // Known fault: WebKitGTK reports Shift+Tab as key "Unidentified" (code "Tab", keyCode 9),
  // so the page's trap, which waits for key "Tab", lets focus leave the dialog backwards.
  // Vitest counts this test as passing while that holds; drop `.fails` once the page copes.
  test.fails('about: Shift+Tab goes round inside backwards', async () => {
    const controls = await openAbout();
    const expected = [...controls].reverse();
    const backward: string[] = [];
    while (backward.length < expected.length) {
      await app().press(Key.TAB, { shift: true });
      backward.push(await app().evaluate(focusInside, 'aboutOverlay'));
    }
    expect(backward).toEqual(expected);
  });
});
