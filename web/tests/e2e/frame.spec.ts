import type { Locator, Page } from '@playwright/test';
import { expect, openApp, test } from './serve.fixture';

const sections = [
  'system1Content',
  'system2Content',
  'system3Content',
  'trackingEntryContent',
  'trackingResultsContent',
  'trackingMonthlyContent',
] as const;

const pageTabs = [
  'module1Tab',
  'module2Tab',
  'module3Tab',
  'trackingEntryTab',
  'trackingResultsTab',
  'trackingMonthlyTab',
] as const;

/** Only `visible` of the six pages is on screen, and only its tab is selected. */
async function expectOnlyPage(page: Page, visible: (typeof sections)[number]): Promise<void> {
  for (const [index, id] of sections.entries()) {
    const shown = id === visible;
    await expect(page.locator(`#${id}`), id).toBeVisible({ visible: shown });
    await expect(page.locator(`#${pageTabs[index]}`)).toHaveAttribute(
      'aria-selected',
      String(shown),
    );
  }
  const management = visible.startsWith('system');
  await expect(page.locator('#managementWorkspace')).toBeVisible({ visible: management });
  await expect(page.locator('#trackingWorkspace')).toBeVisible({ visible: !management });
}

test.describe('start-up', () => {
  test('mounts every page with its final hero and opens on the whole chicken page', async ({
    page,
  }) => {
    await openApp(page);
    const heroes = [
      ['1. SİSTEM · BÜTÜN PİLİÇ', 'Bütün Piliç Parçalama Hesabı'],
      ['2. SİSTEM · SIRTSIZ GÖĞÜS', 'Sırtsız Göğüs Parçalama Hesabı'],
      ['3. SİSTEM · AYLIK OPERASYON', 'Aylık Parçalama ve Kârlılık'],
      ['GÜNLÜK ÜRETİM · VERİM VE FİRE KONTROLÜ', 'Günlük Veri Girişi'],
      ['GÜNLÜK KAYIT · TARİHE GÖRE İNCELEME', 'Kayıtlar'],
      ['AYLIK ÜRETİM · ÇALIŞMA TAKVİMİ', 'Raporlar'],
    ];
    for (const [index, id] of sections.entries()) {
      const hero = page.locator(`#${id} .page-hero`);
      await expect(hero.locator('.eyebrow')).toHaveText(heroes[index]?.[0] ?? '');
      await expect(hero.locator('.page-title')).toHaveText(heroes[index]?.[1] ?? '');
      await expect(page.locator(`#${id} .page-bottom-actions .print-button`)).toHaveText(
        'Yazdır / PDF',
      );
    }
    for (const [id, errorId] of [
      ['system1Content', 'error'],
      ['system2Content', 'backlessError'],
      ['system3Content', 'projectionError'],
      ['trackingEntryContent', 'dailyError'],
    ]) {
      const error = page.locator(`#${id} #${errorId}`);
      await expect(error).toHaveAttribute('role', 'alert');
      await expect(error).toBeHidden();
    }

    await expectOnlyPage(page, 'system1Content');
    await expect(page.locator('#managementHeaderActions')).toHaveCount(1);
    await expect(page.locator('#system1Content .page-command-bar > :first-child')).toHaveId(
      'managementHeaderActions',
    );
    await expect(page.locator('#standardsStatus')).toHaveText('Standartlar kayıtlı');
  });

  test('fills the company block and every version label', async ({ page }) => {
    await openApp(page);
    await expect(page.locator('#companyMark')).toHaveText('Ö');
    await expect(page.locator('#companyName')).toHaveText('Örnek İşletme');
    await expect(page.locator('#companySubtitle')).toHaveText('Firma ve kullanıcı hesabı');
    await expect(page.locator('#accountAvatar')).toHaveText('Ö');
    await expect(page.locator('#accountCompanyName')).toHaveText('Örnek İşletme');
    await expect(page.locator('.side-navigation [data-app-version]')).toHaveText('Sürüm 1.2.22');
    await expect(page.locator('#aboutOverlay [data-app-version]')).toHaveText('Sürüm 1.2.22');
    await expect(page.locator('#settingsOverlay [data-app-version]')).toHaveText(
      'Verimora PRO · 1.2.22',
    );
  });
  test('tells of damage the host finds once the page is up, and reads the saved shifts again', async ({
    page,
  }) => {
    const asked: string[] = [];
    let answerCheck = (): void => undefined;
    const checkAnswered = new Promise<void>((resolve) => (answerCheck = resolve));
    await page.route('**/__host/invoke', async (route) => {
      const { name } = route.request().postDataJSON() as { name: string };
      asked.push(name);
      if (name !== 'store_check') return route.continue();
      await checkAnswered;
      return route.fulfill({
        json: {
          ok: true,
          result: {
            path: '/veri/verimora.db',
            recovered: true,
            setAsidePath: '/veri/verimora.db.damaged-20261214-101500',
            reason:
              'Veritabanı bozuk: bütünlük denetiminden geçmedi (Tree 4 page 4: btreeInitPage() returns error code 11).',
            keptValues: true,
            keptDatabase: false,
          },
        },
      });
    });
    await openApp(page);
    // The page is up and usable while the host still checks.
    await expect(page.locator('html')).toHaveAttribute('data-page-ready', 'true');
    await expect
      .poll(() => asked.includes('store_check'), {
        message: 'the page asks for the check once the splash is gone',
        timeout: 15_000,
      })
      .toBe(true);
    await expect(page.locator('#storageNotice')).toBeHidden();
    const listedBefore = asked.filter((name) => name === 'records_month').length;

    answerCheck();
    await expect(page.locator('#storageNotice')).toBeVisible();
    await expect(page.locator('#storageNoticeText')).toHaveText(
      'Veri dosyasında hasar bulundu (Veritabanı bozuk: bütünlük denetiminden geçmedi (Tree 4 page 4: ' +
        'btreeInitPage() returns error code 11)). Dosya silinmedi, “/veri/verimora.db.damaged-20261214-101500” ' +
        'adıyla kenara alındı; ürün değerleriniz yeni bir veri dosyasına taşındı. ' +
        'Üretim kayıtlarınıza yedek dosyanızdan dönebilirsiniz.',
    );
    await expect
      .poll(() => asked.filter((name) => name === 'records_month').length, {
        message: 'the shown records are read again from the new file',
      })
      .toBeGreaterThan(listedBefore);
  });
});

test.describe('side navigation', () => {
  test('each tab shows its page; the standards actions follow the management pages', async ({
    page,
  }) => {
    await openApp(page);
    const actions = page.locator('#managementHeaderActions');
    for (const [index, tab] of pageTabs.entries()) {
      const section = sections[index] ?? 'system1Content';
      await page.locator(`#${tab}`).click();
      await expectOnlyPage(page, section);
      if (section.startsWith('system')) {
        await expect(page.locator(`#${section} .page-command-bar > :first-child`)).toHaveId(
          'managementHeaderActions',
        );
        await expect(actions).toBeVisible();
      } else {
        await expect(actions).toBeHidden();
      }
      await expect(page.locator('#managementHeaderActions')).toHaveCount(1);
    }
  });

  test('"Raporlar" opens on the monthly view and folds without leaving the yearly view', async ({
    page,
  }) => {
    await openApp(page);
    const reports = page.locator('#trackingMonthlyTab');
    const subnav = page.locator('#trackingReportSubnav');
    const monthly = page.locator('#monthlyReportView');
    const yearly = page.locator('#yearlyReportView');

    await expect(subnav).toBeHidden();
    await reports.click();
    await expectOnlyPage(page, 'trackingMonthlyContent');
    await expect(subnav).toBeVisible();
    await expect(reports).toHaveAttribute('aria-expanded', 'true');
    await expect(monthly).toBeVisible();
    await expect(yearly).toBeHidden();
    await expect(page.locator('#monthlyReportTab')).toHaveAttribute('aria-selected', 'true');

    await page.locator('#yearlyReportTab').click();
    await expect(yearly).toBeVisible();
    await expect(monthly).toBeHidden();
    await expect(page.locator('#yearlyReportTab')).toHaveAttribute('aria-selected', 'true');
    await expect(page.locator('#monthlyReportTab')).toHaveAttribute('aria-selected', 'false');

    await reports.click();
    await expect(subnav).toBeHidden();
    await expect(reports).toHaveAttribute('aria-expanded', 'false');
    await expectOnlyPage(page, 'trackingMonthlyContent');
    await expect(yearly).toBeVisible();

    await reports.click();
    await expect(subnav).toBeVisible();
    await expect(monthly).toBeVisible();
    await expect(yearly).toBeHidden();
  });

  test('leaving the reports folds their sub-navigation and clears both report tabs', async ({
    page,
  }) => {
    await openApp(page);
    await page.locator('#trackingMonthlyTab').click();
    await page.locator('#yearlyReportTab').click();
    await page.locator('#trackingResultsTab').click();

    await expectOnlyPage(page, 'trackingResultsContent');
    await expect(page.locator('#trackingReportSubnav')).toBeHidden();
    await expect(page.locator('#trackingMonthlyTab')).toHaveAttribute('aria-expanded', 'false');
    for (const tab of ['#monthlyReportTab', '#yearlyReportTab']) {
      await expect(page.locator(tab)).toHaveAttribute('aria-selected', 'false');
    }

    await page.locator('#trackingMonthlyTab').click();
    await expect(page.locator('#monthlyReportView')).toBeVisible();
    await expect(page.locator('#yearlyReportView')).toBeHidden();
  });

  test('folding a group never changes the page on screen', async ({ page }) => {
    await openApp(page);
    await page.locator('#module2Tab').click();
    for (const [toggle, items] of [
      ['#managementNavToggle', '#managementNavItems'],
      ['#trackingNavToggle', '#trackingNavItems'],
    ] as const) {
      await page.locator(toggle).click();
      await expect(page.locator(items)).toBeHidden();
      await expect(page.locator(toggle)).toHaveAttribute('aria-expanded', 'false');
      await expectOnlyPage(page, 'system2Content');
      await page.locator(toggle).click();
      await expect(page.locator(items)).toBeVisible();
      await expect(page.locator(toggle)).toHaveAttribute('aria-expanded', 'true');
    }
  });
});

test.describe('header dialogs', () => {
  const dialogs = [
    { trigger: '#brandAboutBtn', overlay: '#aboutOverlay', close: '#aboutCloseBtn' },
    { trigger: '#accountBtn', overlay: '#accountOverlay', close: '#accountCloseBtn' },
    { trigger: '#headerSettingsBtn', overlay: '#settingsOverlay', close: '#settingsCloseBtn' },
  ];

  async function expectOpen(page: Page, overlay: Locator, open: boolean): Promise<void> {
    await expect(overlay).toBeVisible({ visible: open });
    if (open) await expect(overlay).toHaveClass(/\bopen\b/);
    else await expect(overlay).not.toHaveClass(/\bopen\b/);
    if (open) await expect(page.locator('body')).toHaveClass(/\bmodal-open\b/);
    else await expect(page.locator('body')).not.toHaveClass(/\bmodal-open\b/);
  }

  for (const dialog of dialogs) {
    test(`${dialog.overlay} opens with focus inside and closes three ways`, async ({ page }) => {
      await openApp(page);
      const overlay = page.locator(dialog.overlay);
      const trigger = page.locator(dialog.trigger);

      await trigger.click();
      await expectOpen(page, overlay, true);
      await expect(page.locator(dialog.close)).toBeFocused();
      // A click inside the dialog box keeps it open.
      await overlay.locator('[role="dialog"] .dialog-title').click();
      await expectOpen(page, overlay, true);
      await page.locator(dialog.close).click();
      await expectOpen(page, overlay, false);
      await expect(trigger).toBeFocused();

      await trigger.click();
      await overlay.click({ position: { x: 5, y: 5 } });
      await expectOpen(page, overlay, false);

      await trigger.click();
      await page.keyboard.press('Escape');
      await expectOpen(page, overlay, false);
    });
  }

  test('"Vazgeç" closes the settings; "Uygulama Ayarları" goes from account to settings', async ({
    page,
  }) => {
    await openApp(page);
    await page.locator('#headerSettingsBtn').click();
    await page.locator('#settingsCancelBtn').click();
    await expectOpen(page, page.locator('#settingsOverlay'), false);

    await page.locator('#accountBtn').click();
    await page.locator('#settingsBtn').click();
    await expect(page.locator('#accountOverlay')).toBeHidden();
    await expectOpen(page, page.locator('#settingsOverlay'), true);
    await expect(page.locator('#settingsCloseBtn')).toBeFocused();
    await expect(page.locator('body')).toHaveCSS('overflow', 'hidden');
    await page.keyboard.press('Escape');
    await expectOpen(page, page.locator('#settingsOverlay'), false);
    await expect(page.locator('#accountBtn')).toBeFocused();
    await expect(page.locator('body')).not.toHaveCSS('overflow', 'hidden');
  });

  test('dialogs open without motion when the system asks for reduced motion', async ({ page }) => {
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await openApp(page);
    await page.locator('#headerSettingsBtn').click();
    for (const part of ['#settingsOverlay', '#settingsOverlay [role="dialog"]']) {
      await expect(page.locator(part)).toHaveCSS('animation-name', 'none');
      await expect(page.locator(part)).toHaveCSS('transition-duration', '0s');
    }
  });

  test('Tab stays inside an open dialog', async ({ page }) => {
    await openApp(page);
    await page.locator('#headerSettingsBtn').click();
    const dialog = page.locator('#settingsOverlay [role="dialog"]');
    for (let press = 0; press < 6; press += 1) {
      await page.keyboard.press(press % 2 === 0 ? 'Tab' : 'Shift+Tab');
      expect(await dialog.evaluate((box) => box.contains(document.activeElement))).toBe(true);
    }
  });

  test('Escape with nothing open changes nothing; it also hides the notification panel', async ({
    page,
  }) => {
    await openApp(page);
    await page.locator('#module3Tab').click();
    await page.keyboard.press('Escape');
    await expectOnlyPage(page, 'system3Content');
    await expect(page.locator('.settings-overlay.open')).toHaveCount(0);
    await expect(page.locator('body')).not.toHaveClass(/\bmodal-open\b/);

    const bell = page.locator('#notificationBtn');
    const panel = page.locator('#notificationPanel');
    await bell.click();
    await expect(panel).toBeVisible();
    await expect(bell).toHaveAttribute('aria-expanded', 'true');
    await expect(page.locator('#notificationList .notification-empty')).toHaveText(
      'Bildiriminiz bulunmuyor.',
    );
    await bell.click();
    await expect(panel).toBeHidden();
    await bell.click();
    await page.keyboard.press('Escape');
    await expect(panel).toBeHidden();
    await expect(bell).toHaveAttribute('aria-expanded', 'false');
  });
});

test.describe('layout by window width', () => {
  test('1440 px: full side navigation, sticky top bar, hero title and toolbar side by side', async ({
    page,
  }) => {
    await page.setViewportSize({ width: 1440, height: 900 });
    await openApp(page);
    expect((await page.locator('.side-navigation').boundingBox())?.width).toBe(210);
    await expect(page.locator('header.top')).toHaveCSS('position', 'sticky');
    const title = await page.locator('#system1Content .page-title').boundingBox();
    const toolbar = await page.locator('#system1Content .page-hero .actions').boundingBox();
    expect(toolbar?.x ?? 0).toBeGreaterThan((title?.x ?? 0) + (title?.width ?? 0) - 1);
  });

  test('1000 px: narrower side navigation, toolbar under the title', async ({ page }) => {
    await page.setViewportSize({ width: 1000, height: 800 });
    await openApp(page);
    expect((await page.locator('.side-navigation').boundingBox())?.width).toBe(198);
    const title = await page.locator('#system1Content .page-title').boundingBox();
    const toolbar = await page.locator('#system1Content .page-hero .actions').boundingBox();
    expect(toolbar?.y ?? 0).toBeGreaterThan((title?.y ?? 0) + (title?.height ?? 0) - 1);
  });

  test('820 px: navigation above the workspace as one scrolling row; top bar scrolls away', async ({
    page,
  }) => {
    await page.setViewportSize({ width: 820, height: 800 });
    await openApp(page);
    await expect(page.locator('header.top')).not.toHaveCSS('position', 'sticky');
    await expect(page.locator('header.top')).not.toHaveCSS('position', 'fixed');
    const nav = await page.locator('.side-navigation').boundingBox();
    const stage = await page.locator('#workspaceStage').boundingBox();
    expect((nav?.y ?? 0) + (nav?.height ?? 0)).toBeLessThanOrEqual((stage?.y ?? 0) + 1);
    const tops = await page
      .locator('.nav-tab')
      .evaluateAll((tabs) => tabs.map((tab) => Math.round(tab.getBoundingClientRect().top)));
    expect(new Set(tops).size).toBe(1);
    await expect(page.locator('.side-navigation-footer')).toBeHidden();
  });

  test('600 px: compact top bar with icon buttons; toolbar buttons two by two', async ({
    page,
  }) => {
    await page.setViewportSize({ width: 600, height: 900 });
    await openApp(page);
    for (const hidden of ['.brand-scope', '.header-button-label', '.company-text']) {
      await expect(page.locator(`header.top ${hidden}`).first(), hidden).toBeHidden();
    }
    await expect(page.locator('.brand-tagline')).toBeVisible();
    expect((await page.locator('#brandAboutBtn').boundingBox())?.width).toBe(52);
    await page.locator('#trackingEntryTab').click();
    const buttons = page.locator('#trackingEntryContent .page-hero .actions button');
    const [first, second] = [
      await buttons.nth(0).boundingBox(),
      await buttons.nth(1).boundingBox(),
    ];
    expect(Math.abs((first?.width ?? 0) - (second?.width ?? 0))).toBeLessThan(2);
    expect(Math.abs((first?.y ?? 0) - (second?.y ?? 1))).toBeLessThan(2);
    const bar = await page.locator('#trackingEntryContent .page-bottom-actions').boundingBox();
    const print = await page.locator('#dailyPrintBtn').boundingBox();
    expect(Math.abs((print?.width ?? 0) - (bar?.width ?? 0))).toBeLessThan(2);
  });
});

test('print shows only the visible page on white', async ({ page }) => {
  await openApp(page);
  await page.locator('#headerSettingsBtn').click();
  await page.emulateMedia({ media: 'print' });
  for (const hidden of [
    'header.top',
    '.side-navigation',
    '#settingsOverlay',
    '#system1Content .page-hero .actions',
    '#system1Content .page-bottom-actions',
    '#system1Content .footer-note',
  ]) {
    await expect(page.locator(hidden), hidden).toBeHidden();
  }
  await expect(page.locator('#system1Content .page-title')).toBeVisible();
  await expect(page.locator('#system2Content')).toBeHidden();
  await expect(page.locator('body')).toHaveCSS('background-color', 'rgb(255, 255, 255)');
});

test('button tips are the page’s own: above their control, and gone while a dialog is open', async ({
  page,
}) => {
  await openApp(page);
  // A window tooltip would stay over the dialog a button opens; no control asks for one.
  expect(await page.locator('button[title]').count()).toBe(0);

  const compare = page.locator('#compareScenariosBtn');
  const tip = () =>
    compare.evaluate((button) => {
      const style = getComputedStyle(button, '::after');
      return {
        text: style.content,
        shown: style.visibility === 'visible' && style.display !== 'none',
      };
    });
  const box = await compare.boundingBox();
  if (box === null) throw new Error('the compare button is not on screen');
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await expect.poll(tip).toEqual({ text: '"Hesapları Karşılaştır"', shown: true });
  // Above the button, so the controls beside and below it stay uncovered.
  const bottom = await compare.evaluate((button) => getComputedStyle(button, '::after').bottom);
  expect(Number.parseFloat(bottom)).toBeGreaterThan(box.height);

  await page.mouse.down();
  await page.mouse.up();
  await expect(page.locator('#scenarioCompareOverlay')).toBeVisible();
  expect((await tip()).shown).toBe(false);
});
