import { Key } from 'selenium-webdriver';
import { describe, expect, test } from 'vitest';
import { useAppWindow, waitFor } from './webkitApp';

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

async function openFeedback(): Promise<string[]> {
  await openAbout();
  await app().click('#openFeedbackBtn');
  await app().expectVisible('#feedbackOverlay');
  await waitFor('the focus to move into the feedback form', async () => {
    const inside = await app().evaluate(focusInside, 'feedbackOverlay');
    return { done: inside !== 'outside', seen: inside };
  });
  return app().evaluate(reachable, 'feedbackOverlay');
}

async function openGuide(): Promise<string[]> {
  await app().open();
  await app().click('#helpBtn');
  await app().expectClass('#helpOverlay', 'open');
  await waitFor('the focus to move into the guide', async () => {
    const inside = await app().evaluate(focusInside, 'helpOverlay');
    return { done: inside !== 'outside', seen: inside };
  });
  return app().evaluate(reachable, 'helpOverlay');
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

  // WebKitGTK reports Shift+Tab as key "Unidentified" with code "Tab": each trap must take it.
  test.each([
    { name: 'about', overlay: 'aboutOverlay', open: openAbout },
    { name: 'feedback', overlay: 'feedbackOverlay', open: openFeedback },
    { name: 'user guide', overlay: 'helpOverlay', open: openGuide },
  ])('$name: Shift+Tab goes round inside backwards', async ({ overlay, open }) => {
    const controls = await open();
    const backward: string[] = [];
    for (let press = 0; press < 2 * controls.length; press += 1) {
      await app().press(Key.TAB, { shift: true });
      backward.push(await app().evaluate(focusInside, overlay));
    }
    expect(backward).not.toContain('outside');
    // Round the ends: both the first and the last control were reached going backwards.
    expect(backward).toContain(controls[0]);
    expect(backward).toContain(controls[controls.length - 1]);
  });
});
