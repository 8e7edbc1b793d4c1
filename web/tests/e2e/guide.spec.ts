import { expect, openApp, test } from './serve.fixture';

test('the guide opens on the topic of the page on screen', async ({ page }) => {
  await openApp(page);
  const helpButton = page.locator('#helpBtn');
  // The help button sits just before the settings button.
  await expect(page.locator('.header-actions > #helpBtn + #headerSettingsBtn')).toHaveCount(1);
  await expect(helpButton).toHaveText('?Yardım');

  await helpButton.click();
  const overlay = page.locator('#helpOverlay');
  await expect(overlay).toHaveClass(/\bopen\b/);
  await expect(helpButton).toHaveAttribute('aria-expanded', 'true');
  await expect(page.locator('body')).toHaveClass(/\bmodal-open\b/);
  await expect(page.locator('[data-help-topic][aria-current="page"]')).toHaveText('Bütün Piliç');
  await expect(page.locator('[data-help-panel]:visible')).toHaveAttribute(
    'data-help-panel',
    'whole',
  );

  // Choosing another topic inside is not kept for the next opening.
  await page.locator('[data-help-topic="backup"]').click();
  await expect(page.locator('[data-help-panel]:visible')).toHaveAttribute(
    'data-help-panel',
    'backup',
  );
  await page.locator('#helpCloseBtn').click();
  await expect(overlay).toBeHidden();

  await page.locator('#trackingMonthlyTab').click();
  await expect(page.locator('#trackingMonthlyContent')).toBeVisible();
  await helpButton.click();
  await expect(page.locator('[data-help-topic][aria-current="page"]')).toHaveText('Raporlar');
  await expect(page.locator('[data-help-panel]:visible')).toHaveAttribute(
    'data-help-panel',
    'reports',
  );
});

test('Tab stays inside the guide and Escape gives focus back to the help button', async ({
  page,
}) => {
  await openApp(page);
  const helpButton = page.locator('#helpBtn');
  await helpButton.focus();
  await page.keyboard.press('Enter');
  const closeButton = page.locator('#helpCloseBtn');
  await expect(closeButton).toBeFocused();

  const inDialog = (): Promise<boolean> =>
    page.evaluate(
      () => document.querySelector('.help-dialog')?.contains(document.activeElement) ?? false,
    );
  // More presses than there are buttons, both ways, never leave the dialog.
  for (let press = 0; press < 14; press += 1) {
    await page.keyboard.press('Tab');
    expect(await inDialog()).toBe(true);
  }
  await closeButton.focus();
  await page.keyboard.press('Shift+Tab');
  await expect(page.locator('#helpOnboardingBtn')).toBeFocused();
  await page.keyboard.press('Tab');
  await expect(closeButton).toBeFocused();

  await page.keyboard.press('Escape');
  await expect(page.locator('#helpOverlay')).toBeHidden();
  await expect(helpButton).toBeFocused();
  await expect(helpButton).toHaveAttribute('aria-expanded', 'false');
  await expect(page.locator('body')).not.toHaveClass(/\bmodal-open\b/);
});

test('the operation topic reads exactly as written', async ({ page }) => {
  await openApp(page);
  await page.locator('#module3Tab').click();
  await page.locator('#helpBtn').click();
  const dialog = page.getByRole('dialog', { name: 'Program nasıl kullanılır?' });
  await expect(dialog).toBeVisible();
  await expect(page.locator('.help-kicker')).toHaveText('Verimora PRO · Kullanım kılavuzu');
  await expect(page.locator('#helpDescription')).toHaveText(
    'Bulunduğunuz ekranın adımlarını ve hesaplama mantığını burada görebilirsiniz.',
  );
  await expect(page.locator('.help-foot-question')).toHaveText(
    'Kısa başlangıç turunu yeniden görmek ister misiniz?',
  );
  await expect(page.locator('.help-nav-group')).toHaveText([
    'Genel',
    'Ürün Yönetimi',
    'Üretim Takibi',
    'Veri Güvenliği',
  ]);

  const article = page.locator('[data-help-panel="operation"]');
  await expect(article).toBeVisible();
  await expect(article.locator('h3')).toHaveText('Aylık Operasyon');
  await expect(article.locator('.help-lead')).toHaveText(
    'Bir ayda işlemeyi planladığınız ürün kilosuna göre tahmini alış, satış, gider ve faaliyet kârını görün.',
  );
  await expect(article.locator('.help-block h4')).toHaveText([
    '1. Aylık hedefleri girin',
    '2. İşletme giderlerini girin',
    '3. Operasyon özetini okuyun',
  ]);
  await expect(article.locator('.help-block p')).toHaveText([
    'Parçalanması hedeflenen iri piliç ve sırtsız göğüs miktarlarını kilogram olarak yazın. Satış hesabı, bu iki ürün ekranında seçili üretim şekilleri, miktarlar ve satış fiyatları üzerinden yapılır.',
    'Aylık elektrik, sarf malzeme, maaşlı ve/veya kilo başı işçilik ile ek giderleri işletmenizin değerlerine göre düzenleyin. Kilo başı işçilikte, işlenen kilonun kilo başı çalışanlara düşen ekip payı kullanılır.',
    'Toplam işlenen kilo, tahmini alış ve satış tutarları, brüt kâr, işletme giderleri ve gider sonrası faaliyet kârı aynı özette görünür.',
  ]);
  await expect(article.locator('.help-formula strong')).toHaveText('Hesap özeti');
  await expect(article.locator('.help-formula p')).toHaveText(
    'Tahmini satış − ürün alışları = brüt kâr. Brüt kâr − elektrik − sarf − işçilik − ek giderler = tahmini faaliyet kârı.',
  );
  await expect(article.locator('.help-note')).toHaveText(
    'Bu ekran bir aylık planlamadır. Ürün ekranlarına elle girdiğiniz işçilik yükü burada tekrar kullanılmaz; Aylık Operasyon kendi işçilik ayarlarını kullanır.',
  );

  // A click on the backdrop outside the box closes the guide.
  await page.mouse.click(3, 3);
  await expect(page.locator('#helpOverlay')).toBeHidden();
});

test('the footer button closes the guide at once and opens the start-up guide', async ({
  page,
}) => {
  await openApp(page);
  await page.locator('#helpBtn').click();
  await expect(page.locator('#helpOverlay')).toHaveClass(/\bopen\b/);
  const afterClick = await page.evaluate(() => {
    document.getElementById('helpOnboardingBtn')?.click();
    return {
      guideHidden: document.getElementById('helpOverlay')?.hidden === true,
      startGuideOpen: document.getElementById('onboardingOverlay')?.classList.contains('open'),
    };
  });
  expect(afterClick).toEqual({ guideHidden: true, startGuideOpen: true });
  await expect(page.locator('#onboardingCount')).toHaveText('1 / 4');
  await expect(page.locator('#onboardingNextBtn')).toBeFocused();

  await page.keyboard.press('Escape');
  await expect(page.locator('#onboardingOverlay')).toBeHidden();
  await expect(page.locator('#helpBtn')).toBeFocused();
  await expect(page.locator('body')).not.toHaveClass(/modal-open/);
});
