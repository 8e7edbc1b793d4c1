import type { Page, Route } from '@playwright/test';
import { expect, test } from './serve.fixture';

const failureText = 'Gönderilemedi. İnternet bağlantınızı kontrol edip tekrar deneyin.';
const successText = 'Geri bildiriminiz alındı. Teşekkür ederiz.';

async function openAbout(page: Page): Promise<void> {
  await page.goto('/');
  await expect(page.locator('html')).toHaveAttribute('data-startup-done', 'true');
  await page.locator('#brandAboutBtn').click();
  await expect(page.locator('#aboutOverlay')).toHaveClass(/\bopen\b/);
}

async function openFeedback(page: Page): Promise<void> {
  await openAbout(page);
  await page.locator('#openFeedbackBtn').click();
  await expect(page.locator('#feedbackOverlay')).toBeVisible();
  await expect(page.locator('#aboutOverlay')).toBeHidden();
}

function answer(status: number, body: string) {
  return (route: Route) =>
    route.fulfill({
      status,
      body,
      headers: { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' },
    });
}

test('the support rows show the address and "Kopyala" confirms the copy', async ({
  page,
  context,
}) => {
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  await openAbout(page);
  const address = page.locator('#aboutEmailLink');
  await expect(address).toHaveText(/@/);
  const mail = (await address.textContent()) ?? '';
  await expect(address).toHaveAttribute('href', `mailto:${mail}`);
  await expect(page.getByRole('link', { name: 'E-posta yaz' })).toHaveAttribute(
    'href',
    `mailto:${mail}?subject=${encodeURIComponent('Verimora PRO İletişim')}`,
  );

  await page.locator('#aboutCopyEmailBtn').click();
  await expect(page.locator('#aboutCopyStatus')).toHaveText('E-posta adresi panoya kopyalandı.');
});

test('a 9-character message is refused at the field and 10 characters are sent', async ({
  page,
}) => {
  const bodies: unknown[] = [];
  await page.route('**/api/feedback', async (route) => {
    bodies.push(route.request().postDataJSON());
    await answer(200, '{"ok":true}')(route);
  });
  await openFeedback(page);

  const message = page.locator('#feedbackMessage');
  await message.fill('  a');
  await expect(page.locator('#feedbackCount')).toHaveText('3 / 4000');

  await message.fill('123456789');
  await page.locator('#feedbackSubmitBtn').click();
  expect(await message.evaluate((field: HTMLTextAreaElement) => field.validity.valid)).toBe(false);
  await expect(page.locator('#feedbackStatus')).toHaveText('');

  await page.locator('.feedback-type', { hasText: 'Öneri paylaş' }).click();
  await message.fill(' 1234567890 ');
  await page.locator('#feedbackEmail').fill(' ali@firma.com ');
  await page.locator('#feedbackSubmitBtn').click();

  await expect(page.locator('#feedbackStatus')).toHaveText(successText);
  await expect(page.locator('#feedbackStatus')).toHaveClass(/\bsuccess\b/);
  expect(bodies).toEqual([
    {
      category: 'suggestion',
      message: '1234567890',
      email: 'ali@firma.com',
      website: '',
      appVersion: 'Sürüm 1.2.22',
    },
  ]);
  await expect(message).toHaveValue('');
  await expect(page.locator('#feedbackCount')).toHaveText('0 / 4000');
  await expect(page.locator('input[name="feedbackCategory"][value="bug"]')).toBeChecked();
  await expect(page.locator('#feedbackSubmitBtn')).toBeEnabled();
});

test('failures keep the message: error status, non-JSON success and no network', async ({
  page,
}) => {
  let reply: (route: Route) => Promise<void> = answer(500, '{"error":"gizli"}');
  await page.route('**/api/feedback', (route) => reply(route));
  await openFeedback(page);

  const message = page.locator('#feedbackMessage');
  const status = page.locator('#feedbackStatus');
  await message.fill('Ekran donuyor, lütfen bakın.');

  await page.locator('#feedbackSubmitBtn').click();
  await expect(status).toHaveText(failureText);
  await expect(status).not.toHaveClass(/\bsuccess\b/);
  await expect(message).toHaveValue('Ekran donuyor, lütfen bakın.');

  reply = answer(200, '<html>tamam</html>');
  await page.locator('#feedbackSubmitBtn').click();
  await expect(status).toHaveText(failureText);

  reply = (route) => route.abort('internetdisconnected');
  await status.evaluate((element) => {
    element.textContent = '';
  });
  await page.locator('#feedbackSubmitBtn').click();
  await expect(status).toHaveText(failureText);
  await expect(message).toHaveValue('Ekran donuyor, lütfen bakın.');
  await expect(page.locator('#feedbackSubmitBtn')).toBeEnabled();
});

test('Escape in the feedback dialog returns to the about dialog, a second closes it', async ({
  page,
}) => {
  await openFeedback(page);
  await page.locator('#feedbackMessage').fill('taslak metin');

  await page.keyboard.press('Escape');
  await expect(page.locator('#feedbackOverlay')).toBeHidden();
  await expect(page.locator('#aboutOverlay')).toBeVisible();
  await expect(page.locator('#openFeedbackBtn')).toBeFocused();
  await expect(page.locator('body')).toHaveClass(/\bmodal-open\b/);

  await page.keyboard.press('Escape');
  await expect(page.locator('#aboutOverlay')).toBeHidden();
  await expect(page.locator('body')).not.toHaveClass(/\bmodal-open\b/);

  // What was typed is kept for the next visit.
  await page.locator('#brandAboutBtn').click();
  await page.locator('#openFeedbackBtn').click();
  await expect(page.locator('#feedbackMessage')).toHaveValue('taslak metin');
  await expect(page.locator('input[name="feedbackCategory"][value="bug"]')).toBeFocused();
});

test('Tab cycles inside the feedback dialog and never reaches the trap field', async ({ page }) => {
  await openFeedback(page);
  const focusedId = (): Promise<string> =>
    page.evaluate(() => {
      const active = document.activeElement;
      const inside = document.getElementById('feedbackOverlay')?.contains(active) ?? false;
      if (!inside || active === null) return 'outside';
      // The type cards are radio inputs without ids; they share one name.
      return active.id === '' ? (active.getAttribute('name') ?? '?') : active.id;
    });
  const seen: string[] = [];
  for (let press = 0; press < 8; press += 1) {
    await page.keyboard.press('Tab');
    seen.push(await focusedId());
  }
  expect(seen).toEqual([
    'feedbackMessage',
    'feedbackEmail',
    'feedbackCancelBtn',
    'feedbackSubmitBtn',
    'feedbackCloseBtn',
    'feedbackCategory',
    'feedbackMessage',
    'feedbackEmail',
  ]);
  await page.locator('#feedbackCloseBtn').focus();
  await page.keyboard.press('Shift+Tab');
  await expect(page.locator('#feedbackSubmitBtn')).toBeFocused();
});
