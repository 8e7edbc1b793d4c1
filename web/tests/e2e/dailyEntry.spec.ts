import type { Page } from '@playwright/test';
import { awaitedStatus, dailyStartRows } from '../publishedFigures';
import {
  expect,
  refuseStoreWrites,
  seedStore,
  storedValue,
  test,
  typeInto,
  waitForStored,
} from './serve.fixture';

async function openDailyEntry(page: Page): Promise<void> {
  await page.goto('/');
  await expect(page.locator('html')).toHaveAttribute('data-startup-done', 'true');
  await page.locator('#trackingEntryTab').click();
}

const productField = (label: string): string => `input[aria-label="${label} gerçek kilogram"]`;

type Row = [
  group: string,
  product: string,
  expected: string,
  entered: string,
  difference: string,
  status: string,
];

async function expectRows(page: Page, rows: Row[]): Promise<void> {
  const body = page.locator('#dailyOutputsBody tr');
  await expect(body).toHaveCount(rows.length);
  for (const [index, row] of rows.entries()) {
    const cells = body.nth(index).locator('td');
    for (const [column, text] of row.entries()) {
      if (column === 5) await expect(cells.nth(5).locator('[data-status]')).toHaveText(text);
      else await expect(cells.nth(column)).toHaveText(text);
    }
  }
}

async function expectTotals(
  page: Page,
  input: string,
  expected: string,
  output: string,
): Promise<void> {
  await expect(page.locator('#dailyTotalInput')).toHaveText(input);
  await expect(page.locator('#dailyExpectedTotal')).toHaveText(expected);
  await expect(page.locator('#dailyTotalOutput')).toHaveText(output);
}

interface KeptDay {
  fields?: Record<string, string>;
  amounts?: Record<string, string>;
}

/** Waits until the day kept on the device satisfies `check`. */
async function expectKept(page: Page, check: (day: KeptDay) => boolean): Promise<void> {
  await waitForStored(page, 'daily.entry', (value) => check(value ?? {}));
}

const awaited = awaitedStatus;
const startRows = dailyStartRows;

test('the initial day compares six recipe products', async ({ page }) => {
  await openDailyEntry(page);
  await expect(page.locator('#dailyWholeKg')).toHaveValue('700');
  await expect(page.locator('#dailyBacklessKg')).toHaveValue('300');
  await expect(page.locator('#dailyShift')).toHaveValue('Gündüz');
  await expectRows(page, startRows);
  await expectTotals(page, '1.000,000 kg', '1.000,000 kg', '0,000 kg');
  await expect(page.locator('#dailyScore')).toHaveText('—');
  await expect(page.locator('#dailyOverall')).toHaveText('Eksik veri');
  await expect(page.locator('#dailyProductList input')).toHaveCount(21);
});

test('typed amounts fill the comparison and the recorded output', async ({ page }) => {
  await openDailyEntry(page);
  const kalcali = productField('Kalçalı But');
  await typeInto(page, kalcali, '12,5');
  await expectRows(page, [
    ['But Grubu', 'Kalçalı But', '284,553 kg', '12,500 kg', '-272,053 kg', 'Girildi'],
    ...startRows.slice(1),
  ]);
  await expectTotals(page, '1.000,000 kg', '1.000,000 kg', '12,500 kg');

  // A product outside the recipe counts in the output only, and the typed field keeps focus.
  await typeInto(page, productField('Baget'), '10');
  await expect(page.locator(productField('Baget'))).toBeFocused();
  await expect(page.locator('#dailyOutputsBody tr').nth(1).locator('td')).toHaveText([
    'But Grubu',
    'Baget',
    '—',
    '10,000 kg',
    '—',
    'Karşılaştırma yok',
  ]);
  await expectTotals(page, '1.000,000 kg', '1.000,000 kg', '22,500 kg');
});

test('product amounts are read with either decimal point, and a unit makes them invalid', async ({
  page,
}) => {
  await openDailyEntry(page);
  const field = productField('Kalçalı But');
  const firstRow = page.locator('#dailyOutputsBody tr').first();
  for (const [text, entered, status, invalid, output] of [
    ['500,5', '500,500 kg', 'Girildi', 'false', '500,500 kg'],
    ['500.5', '500,500 kg', 'Girildi', 'false', '500,500 kg'],
    ['500,5 kg', '—', 'Geçersiz miktar', 'true', '0,000 kg'],
  ] as const) {
    await typeInto(page, field, text);
    await expect(page.locator(field)).toHaveValue(text);
    await expect(firstRow.locator('td').nth(3), text).toHaveText(entered);
    await expect(firstRow.locator('[data-status]'), text).toHaveText(status);
    await expect(page.locator(field), text).toHaveAttribute('aria-invalid', invalid);
    await expect(page.locator('#dailyTotalOutput'), text).toHaveText(output);
  }
  await expect(page.locator('#dailyNoteLine')).toHaveText(
    'Geçersiz miktarları düzeltin. Kilogramı sıfır veya pozitif bir sayı olarak yazın.',
  );
});

test('input weights: cleared read as zero, unreadable replace the fields by a note', async ({
  page,
}) => {
  await openDailyEntry(page);
  await typeInto(page, productField('Kemik'), '80');
  await typeInto(page, '#dailyWholeKg', '');
  await typeInto(page, '#dailyBacklessKg', '');
  await expectRows(
    page,
    startRows.map(([group, product]) => [
      group,
      product,
      '0,000 kg',
      product === 'Kemik' ? '80,000 kg' : '—',
      product === 'Kemik' ? '80,000 kg' : '—',
      product === 'Kemik' ? 'Girildi' : awaited,
    ]),
  );
  await expectTotals(page, '0,000 kg', '0,000 kg', '80,000 kg');

  await typeInto(page, '#dailyWholeKg', '-5');
  await expect(page.locator('#dailyProductList')).toHaveText(
    'Giriş miktarlarını sıfır veya pozitif bir sayı olarak yazın. Örnek: 500 veya 500,5.',
  );
  await expect(page.locator('#dailyOutputsBody tr')).toHaveCount(0);
  await expectTotals(page, '—', '—', '0,000 kg');

  // The typed amount was kept while the fields were away.
  await typeInto(page, '#dailyWholeKg', '700');
  await expect(page.locator(productField('Kemik'))).toHaveValue('80');
});

test('"Yeni Kayıt" asks, then empties the day, keeps the shift and dates it today', async ({
  page,
}) => {
  await openDailyEntry(page);
  await page.locator('#dailyShift').selectOption('Gece');
  await typeInto(page, productField('Kalçalı But'), '12,5');
  await page.locator('#dailyNotes').fill('Tartı yenilendi');
  const question = page.locator('#dailyConfirmOverlay');

  // Escape keeps the typed work, as "Vazgeç" does.
  await page.locator('#newDailyRecordBtn').click();
  await expect(question).toBeVisible();
  await expect(page.locator('#dailyConfirmTitle')).toHaveText('Yazılanlar silinsin mi?');
  await page.keyboard.press('Escape');
  await expect(question).toBeHidden();
  await expect(page.locator(productField('Kalçalı But'))).toHaveValue('12,5');
  await expect(page.locator('#dailyNotes')).toHaveValue('Tartı yenilendi');

  await page.locator('#newDailyRecordBtn').click();
  await page.locator('#dailyConfirmAcceptBtn').click();
  await expect(question).toBeHidden();

  const today = await page.evaluate(() => {
    const now = new Date();
    const pad = (value: number): string => String(value).padStart(2, '0');
    return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
  });
  await expect(page.locator('#dailyDate')).toHaveValue(today);
  const [year, month, day] = today.split('-');
  await expect(page.locator('#dailyDateText')).toHaveValue(`${day}.${month}.${year}`);
  await expect(page.locator('#dailyShift')).toHaveValue('Gece');
  for (const id of ['dailyWholeKg', 'dailyBacklessKg', 'dailyNotes']) {
    await expect(page.locator(`#${id}`), id).toHaveValue('');
  }
  await expect(page.locator(productField('Kalçalı But'))).toHaveValue('');
  await expectTotals(page, '0,000 kg', '0,000 kg', '0,000 kg');

  // An emptied day has nothing to save.
  await page.locator('#saveDailyRecordBtn').click();
  await expect(page.locator('#dailyError')).toHaveClass(/\bshow\b/);
  await expect(page.locator('#dailyError')).toHaveText(
    'Kaydedilecek giriş yok. İri piliç veya sırtsız göğüs girişini kilogram olarak yazın.',
  );
  await expect(page.locator('#dailySavedNotice')).toBeHidden();

  // An empty day is emptied again without a question.
  await page.locator('#newDailyRecordBtn').click();
  await expect(question).toBeHidden();
  await expect(page.locator('#dailyDate')).toHaveValue(today);
});

test('the day is kept on the device across a reload', async ({ page }) => {
  await openDailyEntry(page);
  await page.locator('#dailyShift').selectOption('Akşam');
  await typeInto(page, productField('Çorbalık'), '47,4');
  await expectKept(page, (day) => day.amounts?.['Çorbalık'] === '47,4');
  await page.reload();
  await expect(page.locator('html')).toHaveAttribute('data-startup-done', 'true');
  await page.locator('#trackingEntryTab').click();
  await expect(page.locator(productField('Çorbalık'))).toHaveValue('47,4');
  await expect(page.locator('#dailyShift')).toHaveValue('Akşam');
  await expect(page.locator('#dailyTotalOutput')).toHaveText('47,400 kg');
});

test('says when the typed day cannot be kept, and keeps it once writing works again', async ({
  page,
}) => {
  await openDailyEntry(page);
  const notice = page.locator('#dailyKeepError');
  await expect(notice).toBeHidden();
  const allowWrites = await refuseStoreWrites(page);
  await typeInto(page, productField('Çorbalık'), '47,4');
  await expect(notice).toBeVisible();
  await expect(notice).toHaveText(
    'Girilen bilgiler saklanamadı; yeniden deneniyor. Sayfayı kapatmayın.',
  );
  // The page's other error line stays for saving a record.
  await expect(page.locator('#dailyError')).toBeHidden();
  const kept = (await storedValue(page, 'daily.entry')) as KeptDay | null;
  expect(kept?.amounts?.['Çorbalık']).toBeUndefined();

  // No further typing: the page retries on its own.
  await allowWrites();
  await expect(notice, 'the notice goes once the day is kept').toBeHidden({ timeout: 30_000 });
  await expectKept(page, (day) => day.amounts?.['Çorbalık'] === '47,4');
  await page.reload();
  await expect(page.locator('html')).toHaveAttribute('data-startup-done', 'true');
  await page.locator('#trackingEntryTab').click();
  await expect(page.locator(productField('Çorbalık'))).toHaveValue('47,4');
  await expect(notice).toBeHidden();
});

test('the backless mode of the costing pages changes the expected products', async ({ page }) => {
  await page.goto('/');
  await expect(page.locator('html')).toHaveAttribute('data-startup-done', 'true');
  await page.locator('#module2Tab').click();
  await page.locator('#backlessModeSelect').selectOption('skinless');
  await page.locator('#trackingEntryTab').click();
  await expectRows(page, [
    ['But Grubu', 'Kalçalı But', '284,553 kg', '—', '—', awaited],
    ['Kanat Grubu', 'Uçlu Kanat', '66,396 kg', '—', '—', awaited],
    ['Göğüs Grubu', 'Kemiksiz Derisiz Göğüs', '497,239 kg', '—', '—', awaited],
    ['Göğüs Grubu', 'Çorbalık', '47,425 kg', '—', '—', awaited],
    ['Fire', 'Kemik', '104,387 kg', '—', '—', awaited],
  ]);
});

const dateText = (page: Page) => page.locator('#dailyDateText');
const dateValue = (page: Page) => page.locator('#dailyDate');
const dateButton = (page: Page) => page.locator('#dailyDateButton');
const dateCalendar = (page: Page) => page.locator('#dailyDateCalendar');

async function openDateCalendar(page: Page): Promise<void> {
  await dateButton(page).click();
  await expect(dateCalendar(page)).toBeVisible();
}

test('the work date reads and is typed in Turkish order', async ({ page }) => {
  await openDailyEntry(page);
  await expect(page.getByLabel('Çalışma Tarihi', { exact: true })).toHaveValue('11.11.2026');
  await expect(dateValue(page)).toHaveValue('2026-11-11');
  await expect(dateButton(page)).toHaveAccessibleName('Takvimi aç');

  // Leaving the field settles the text: a readable date in one form, an unreadable one marked.
  for (const [typed, value, shown, invalid] of [
    ['1.2.2026', '2026-02-01', '01.02.2026', 'false'],
    ['05/10/2025', '2025-10-05', '05.10.2025', 'false'],
    ['7-3-2026', '2026-03-07', '07.03.2026', 'false'],
    ['31.02.2026', '', '31.02.2026', 'true'],
    ['11.11.26', '', '11.11.26', 'true'],
    ['24.12.2026', '2026-12-24', '24.12.2026', 'false'],
    ['', '', '', 'false'],
  ] as const) {
    await typeInto(page, '#dailyDateText', typed);
    await dateText(page).press('Tab');
    await expect(dateValue(page), typed).toHaveValue(value);
    await expect(dateText(page), typed).toHaveValue(shown);
    await expect(dateText(page), typed).toHaveAttribute('aria-invalid', invalid);
  }

  // Typing, not only leaving, fills the value; the mark waits until the field is left.
  await typeInto(page, '#dailyDateText', '3.4.202');
  await expect(dateValue(page)).toHaveValue('');
  await expect(dateText(page)).toHaveAttribute('aria-invalid', 'false');
  await dateText(page).pressSequentially('6');
  await expect(dateValue(page)).toHaveValue('2026-04-03');
  await expectKept(page, (day) => day.fields?.dailyDate === '2026-04-03');
});

test('a day picked in the calendar fills the date, by mouse and by keyboard', async ({ page }) => {
  await openDailyEntry(page);
  await openDateCalendar(page);
  await expect(dateButton(page)).toHaveAttribute('aria-expanded', 'true');
  await expect(page.locator('#dailyDateCalendarMonth')).toHaveText('Kasım 2026');
  await expect(dateCalendar(page).locator('.calendar-weekdays')).toHaveText(
    'PztSalÇarPerCumCmtPaz',
  );
  // November 2026 starts on a Sunday: six blanks before the 1st.
  await expect(dateCalendar(page).locator('.calendar-blank')).toHaveCount(6);
  const selected = dateCalendar(page).locator('[aria-pressed="true"]');
  await expect(selected).toHaveAccessibleName('11 Kasım 2026');
  await expect(selected).toBeFocused();

  await page.click('#dailyDateCalendarNext');
  await expect(page.locator('#dailyDateCalendarMonth')).toHaveText('Aralık 2026');
  await page.getByRole('button', { name: '24 Aralık 2026', exact: true }).click();
  await expect(dateCalendar(page)).toBeHidden();
  await expect(dateText(page)).toHaveValue('24.12.2026');
  await expect(dateValue(page)).toHaveValue('2026-12-24');
  await expect(dateButton(page)).toBeFocused();
  await expect(dateButton(page)).toHaveAttribute('aria-expanded', 'false');

  // The keyboard: the calendar opens on the chosen day, arrows walk across the month's end.
  await page.keyboard.press('Enter');
  await expect(page.getByRole('button', { name: '24 Aralık 2026', exact: true })).toBeFocused();
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowDown');
  await expect(page.locator('#dailyDateCalendarMonth')).toHaveText('Ocak 2027');
  await expect(page.getByRole('button', { name: '1 Ocak 2027', exact: true })).toBeFocused();
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowLeft');
  await expect(page.getByRole('button', { name: '24 Aralık 2026', exact: true })).toBeFocused();
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press(' ');
  await expect(dateCalendar(page)).toBeHidden();
  await expect(dateText(page)).toHaveValue('23.12.2026');
  await expect(dateButton(page)).toBeFocused();

  // "Bugün" shows the month of the machine's today, marked, and selects nothing.
  const today = await page.evaluate(() => {
    const now = new Date();
    return { year: now.getFullYear(), month: now.getMonth(), day: now.getDate() };
  });
  const monthNames = [
    ...['Ocak', 'Şubat', 'Mart', 'Nisan', 'Mayıs', 'Haziran'],
    ...['Temmuz', 'Ağustos', 'Eylül', 'Ekim', 'Kasım', 'Aralık'],
  ];
  await openDateCalendar(page);
  for (let step = 0; step < 14; step++) await page.click('#dailyDateCalendarPrev');
  await page.click('#dailyDateCalendarToday');
  await expect(page.locator('#dailyDateCalendarMonth')).toHaveText(
    `${monthNames[today.month] ?? ''} ${today.year}`,
  );
  await expect(dateCalendar(page).locator('[aria-current="date"]')).toHaveText(String(today.day));
  await expect(dateCalendar(page)).toBeVisible();
  await expect(dateValue(page)).toHaveValue('2026-12-23');
});

test('Escape and a click outside close the calendar and leave the date', async ({ page }) => {
  await openDailyEntry(page);
  await openDateCalendar(page);
  await page.click('#dailyDateCalendarNext');
  await page.keyboard.press('Escape');
  await expect(dateCalendar(page)).toBeHidden();
  await expect(dateButton(page)).toHaveAttribute('aria-expanded', 'false');
  await expect(dateButton(page)).toBeFocused();

  await openDateCalendar(page);
  await page.locator('#trackingEntryContent .page-title').click();
  await expect(dateCalendar(page)).toBeHidden();
  await expect(dateButton(page)).toBeFocused();

  // Tab out of the calendar closes it and focus goes on.
  await openDateCalendar(page);
  await page.locator('#dailyDateCalendarToday').focus();
  await page.keyboard.press('Tab');
  await expect(dateCalendar(page)).toBeHidden();
  await expect(page.locator('#dailyShift')).toBeFocused();

  // A click in another field closes it and leaves focus there.
  await openDateCalendar(page);
  await page.locator('#dailyNotes').click();
  await expect(dateCalendar(page)).toBeHidden();
  await expect(page.locator('#dailyNotes')).toBeFocused();

  await expect(dateValue(page)).toHaveValue('2026-11-11');
  await expect(dateText(page)).toHaveValue('11.11.2026');
});

test('a picked date is kept on the device across a reload', async ({ page }) => {
  await openDailyEntry(page);
  await openDateCalendar(page);
  await page.getByRole('button', { name: '20 Kasım 2026', exact: true }).click();
  await expectKept(page, (day) => day.fields?.dailyDate === '2026-11-20');

  await page.reload();
  await expect(page.locator('html')).toHaveAttribute('data-startup-done', 'true');
  await page.locator('#trackingEntryTab').click();
  await expect(dateText(page)).toHaveValue('20.11.2026');
  await expect(dateValue(page)).toHaveValue('2026-11-20');
  await openDateCalendar(page);
  await expect(dateCalendar(page).locator('[aria-pressed="true"]')).toHaveText('20');
});

// One page per case: a page being left keeps its own day, which would overwrite the next seed.
for (const [kept, value, shown] of [
  ['2026-02-30', '2026-11-11', '11.11.2026'],
  ['11.11.2026', '2026-11-11', '11.11.2026'],
  ['2026-01-31', '2026-01-31', '31.01.2026'],
  ['', '', ''],
] as const) {
  test(`a kept date "${kept}" opens as "${shown}"`, async ({ page, serveUrl }) => {
    await seedStore(serveUrl, 'daily.entry', { fields: { dailyDate: kept }, amounts: {} });
    await openDailyEntry(page);
    await expect(dateValue(page)).toHaveValue(value);
    await expect(dateText(page)).toHaveValue(shown);
    await expect(dateText(page)).toHaveAttribute('aria-invalid', 'false');
  });
}

const groupedHint = '1,85 olarak okundu. Bin sekiz yüz elli için 1850 yazın.';

test('an amount typed with thousands points is explained beside its field', async ({ page }) => {
  // Typed key by key through several cases; a busy machine needs more than half a minute.
  test.setTimeout(120_000);
  await openDailyEntry(page);
  const product = page.locator(productField('Kalçalı But'));
  const productNote = page
    .locator('.daily-product-field', { has: product })
    .locator('.thousands-hint');
  const firstRow = page.locator('#dailyOutputsBody tr').first();
  for (const [text, hint, entered, invalid] of [
    ['1.850', groupedHint, '1,850 kg', 'false'],
    [
      '1.850,5',
      'Okunamadı: nokta binlik ayırıcı olarak okunmaz. Bin sekiz yüz elli virgül beş için 1850,5 yazın.',
      '—',
      'true',
    ],
    ['1850', null, '1.850,000 kg', 'false'],
    ['1.850', groupedHint, '1,850 kg', 'false'],
  ] as const) {
    await typeInto(page, productField('Kalçalı But'), text);
    if (hint === null) {
      await expect(productNote, text).toBeHidden();
      await expect(product, text).toHaveAccessibleDescription('');
    } else {
      await expect(productNote, text).toBeVisible();
      await expect(productNote, text).toHaveText(hint);
      await expect(product, text).toHaveAccessibleDescription(hint);
    }
    // The amount still reads as the parser reads it, and an unreadable one is marked as before.
    await expect(product, text).toHaveValue(text);
    await expect(firstRow.locator('td').nth(3), text).toHaveText(entered);
    await expect(product, text).toHaveAttribute('aria-invalid', invalid);
  }

  // An input weight gets the same note; the product fields drawn again keep theirs.
  await typeInto(page, '#dailyWholeKg', '1.850');
  await expect(page.locator('#dailyWholeKg')).toHaveAccessibleDescription(groupedHint);
  await expect(page.locator('#dailyWholeKgThousandsHint')).toHaveText(groupedHint);
  await expect(page.locator('#dailyTotalInput')).toHaveText('301,850 kg');
  await expect(product).toHaveAccessibleDescription(groupedHint);
  await expect(productNote).toBeVisible();

  // Emptied by "Yeni Kayıt", no field keeps a note.
  await page.locator('#newDailyRecordBtn').click();
  await page.locator('#dailyConfirmAcceptBtn').click();
  await expect(page.locator('#trackingEntryContent .thousands-hint:visible')).toHaveCount(0);
});

test('a shift holding an amount with thousands points is saved only once confirmed', async ({
  page,
}) => {
  test.setTimeout(120_000);
  await openDailyEntry(page);
  await typeInto(page, '#dailyWholeKg', '1.850');
  await typeInto(page, productField('Kalçalı But'), '1.850');
  const dialog = page.locator('#dailyConfirmOverlay');
  const askToSave = async (): Promise<void> => {
    await page.locator('#saveDailyRecordBtn').click();
    await expect(dialog).toBeVisible();
    await expect(page.locator('#dailyConfirmTitle')).toHaveText('Binlik ayırıcı olabilir');
    await expect(page.locator('#dailyConfirmItems li')).toHaveText([
      'İri Piliç Girişi: 1.850 → 1,85 kg',
      'Kalçalı But: 1.850 → 1,85 kg',
    ]);
    await expect(page.getByRole('alertdialog')).toHaveAccessibleDescription(
      /İri Piliç Girişi: 1\.850 → 1,85 kg/,
    );
    await expect(page.locator('#dailyConfirmCancelBtn')).toHaveText('Düzelt');
    await expect(page.locator('#dailyConfirmCancelBtn')).toBeFocused();
    await expect(page.locator('#dailyConfirmAcceptBtn')).toHaveText('Böyle Kaydet');
  };
  const expectUnsaved = async (how: string): Promise<void> => {
    await expect(dialog, how).toBeHidden();
    await expect(page.locator('#dailySavedNotice'), how).toBeHidden();
    await expect(page.locator('#dailyWholeKg'), how).toHaveValue('1.850');
    await expect(page.locator(productField('Kalçalı But')), how).toHaveValue('1.850');
  };

  await askToSave();
  await page.locator('#dailyConfirmCancelBtn').click();
  await expectUnsaved('Düzelt');
  await expect(page.locator('#dailyWholeKg'), 'Düzelt leads to the first such field').toBeFocused();

  await askToSave();
  await page.keyboard.press('Escape');
  await expectUnsaved('Escape');

  // "Böyle Kaydet" goes on with the page's other questions, then saves the amounts as read.
  await askToSave();
  await page.locator('#dailyConfirmAcceptBtn').click();
  await expect(page.locator('#dailyConfirmTitle')).toHaveText('Emin misiniz?');
  await expect(page.locator('#dailyConfirmDescription')).toContainText('Ürün kaydı eksik');
  await expect(page.locator('#dailyConfirmItems')).toBeHidden();
  await expect(page.locator('#dailyConfirmAcceptBtn')).toHaveText('Onayla');
  await page.locator('#dailyConfirmAcceptBtn').click();
  await expect(page.locator('#dailySavedText')).toHaveText(
    'Kayıt saklandı: 11 Kasım 2026 · Gündüz · 301,850 kg giriş · puansız (eksik ürün kaydı).',
  );
  await page.locator('#dailySavedOpenBtn').click();
  await expect(page.locator('#resultTotalInput')).toHaveText('301,850 kg');
  await expect(
    page.locator('#resultOutputsBody tr[data-product="Kalçalı But"] td').nth(3),
  ).toHaveText('1,850 kg');
});
