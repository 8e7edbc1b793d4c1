import { expect, test } from './serve.fixture';

// Emitted files are `<stem>-<8-character build hash>.<ext>`, referenced relative to the page.
const hashedAssetReference = /^\.\/assets\/[A-Za-z0-9._-]+-[A-Za-z0-9_-]{8}\.(js|css|png)$/;

const contentTypeByExtension: Record<string, string> = {
  js: 'text/javascript',
  css: 'text/css',
  png: 'image/png',
};

function mediaType(contentType: string | undefined): string | undefined {
  return contentType?.split(';')[0]?.trim().toLowerCase();
}

test('start page runs its module script, applies its style sheet and shows the logo', async ({
  page,
}) => {
  const pageErrors: string[] = [];
  const failedRequests: string[] = [];
  page.on('pageerror', (error) => pageErrors.push(error.message));
  page.on('response', (response) => {
    if (response.status() >= 400) failedRequests.push(`${response.status()} ${response.url()}`);
  });
  page.on('requestfailed', (request) => failedRequests.push(`failed ${request.url()}`));

  await page.goto('/');
  const root = page.locator('html');
  await expect(root).toHaveAttribute('data-startup-done', 'true');

  await expect(page).toHaveTitle('Verimora PRO Demo');
  await expect(root).toHaveAttribute('lang', 'tr');
  await expect(root).toHaveAttribute('data-script-ran', 'true');
  await expect(root).toHaveAttribute('data-style-loaded', 'true');
  await expect(root).toHaveAttribute('data-image-loaded', 'true');
  await expect(page.locator('.check-list li')).toHaveText([
    'Sayfa betiği çalışıyor',
    'Stil dosyası yüklendi',
    'Logo yüklendi',
    'Masaüstü köprüsü: Verimora PRO Demo 1.2.22',
  ]);

  const logo = page.locator('#brandLogo');
  expect(await logo.evaluate((image: HTMLImageElement) => image.naturalWidth)).toBeGreaterThan(0);
  await expect(page.locator('.top-strip')).toHaveCSS('background-color', 'rgb(21, 33, 42)');
  await expect(page.locator('.wordmark-pro')).toHaveCSS('color', 'rgb(59, 208, 179)');
  await expect(page.locator('.wordmark')).toHaveText('Verimora PRO');
  await expect(page.locator('.tagline')).toHaveText('Her Gramın Hesabı.');
  await expect(page.locator('#productPageBtn')).toHaveText('Ürün sayfasını aç');
  await expect(page.locator('#productPageStatus')).toBeHidden();

  expect(pageErrors).toEqual([]);
  expect(failedRequests).toEqual([]);
});

test('every asset the start page references is hashed, relative and served with its type', async ({
  page,
  request,
  baseURL,
}) => {
  const start = await request.get('/');
  expect(start.status()).toBe(200);
  expect(mediaType(start.headers()['content-type'])).toBe('text/html');

  await page.goto('/');
  const references = await page
    .locator('script[src], link[href], img[src]')
    .evaluateAll((elements) =>
      elements.map((element) => ({
        tag: element.tagName.toLowerCase(),
        type: element.getAttribute('type'),
        reference: element.getAttribute('src') ?? element.getAttribute('href') ?? '',
      })),
    );

  const extensions = new Set(references.map(({ reference }) => reference.split('.').pop()));
  expect([...extensions].sort()).toEqual(['css', 'js', 'png']);
  const scripts = references.filter(({ tag }) => tag === 'script');
  expect(scripts.map(({ type }) => type)).toEqual(['module']);

  for (const { reference } of references) {
    const match = hashedAssetReference.exec(reference);
    expect(match, reference).not.toBeNull();
    const answer = await request.get(new URL(reference, baseURL).href);
    expect(answer.status(), reference).toBe(200);
    expect(mediaType(answer.headers()['content-type']), reference).toBe(
      contentTypeByExtension[match?.[1] ?? ''],
    );
    expect((await answer.body()).length, reference).toBeGreaterThan(0);
  }
});
