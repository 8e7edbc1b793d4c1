import { expect, openApp, storedValue, test } from './serve.fixture';

test.use({ firstStart: true });

const steps = [
  'Ürünlerinizi fiyatlandırın',
  'Standartlarınızı kaydedin',
  'Ayı planlayın',
  'Üretimi kaydedin ve izleyin',
];

test('the first start walks through four steps and "Bitir" closes for good', async ({ page }) => {
  await openApp(page);
  const overlay = page.locator('#onboardingOverlay');
  await expect(overlay).toHaveClass(/\bopen\b/);
  await expect(page.locator('#onboardingNextBtn')).toBeFocused();
  await expect(page.locator('#onboardingDoNotShow')).toBeChecked();
  await expect(page.locator('#onboardingPreviousBtn')).toBeDisabled();

  for (const [index, title] of steps.entries()) {
    await expect(page.locator('#onboardingCount')).toHaveText(`${index + 1} / 4`);
    await expect(page.locator('#onboardingKicker')).toHaveText(`${index + 1}. ADIM`);
    await expect(page.locator('#onboardingTitle')).toHaveText(title);
    await expect(page.locator('#onboardingProgress > .active')).toHaveCount(index + 1);
    await expect(page.locator('#onboardingVisual svg')).toHaveCount(1);
    await expect(page.locator('#onboardingNextBtn')).toHaveText(index === 3 ? 'Bitir' : 'İleri');
    if (index < 3) await page.locator('#onboardingNextBtn').click();
  }

  await page.locator('#onboardingPreviousBtn').click();
  await expect(page.locator('#onboardingCount')).toHaveText('3 / 4');
  await page.locator('#onboardingNextBtn').click();
  await page.locator('#onboardingNextBtn').click();
  await expect(overlay).toBeHidden();
  await expect(page.locator('body')).not.toHaveClass(/modal-open/);
  await expect.poll(() => storedValue(page, 'preferences.onboardingHidden')).toBe(true);

  await openApp(page);
  await expect(page.locator('#system1Content')).toBeVisible();
  await expect(overlay).toBeHidden();
});

test('unticking the box brings the guide back at the next start; Escape closes it', async ({
  page,
}) => {
  await openApp(page);
  const overlay = page.locator('#onboardingOverlay');
  await expect(overlay).toHaveClass(/\bopen\b/);
  await page.locator('#onboardingNextBtn').click();
  await page.locator('#onboardingPreviousBtn').click();
  // Back on the first step "Geri" is disabled, so focus moves on to "İleri".
  await expect(page.locator('#onboardingNextBtn')).toBeFocused();

  await page.locator('#onboardingDoNotShow').uncheck();
  await page.keyboard.press('Escape');
  await expect(overlay).toBeHidden();
  await expect.poll(() => storedValue(page, 'preferences.onboardingHidden')).toBe(false);

  await openApp(page);
  await expect(overlay).toHaveClass(/\bopen\b/);
  await expect(page.locator('#onboardingCount')).toHaveText('1 / 4');
  await expect(page.locator('#onboardingDoNotShow')).toBeChecked();
});
