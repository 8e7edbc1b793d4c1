import { expect, test } from './serve.fixture';

// Emitted files are `<stem>-<8-character build hash>.<ext>`, referenced relative to the page.
const hashedAssetReference = /^\.\/assets\/[A-Za-z0-9._-]+-[A-Za-z0-9_-]{8}\.(js|css|png|jpg)$/;

const contentTypeByExtension: Record<string, string> = {
  js: 'text/javascript',
  css: 'text/css',
  png: 'image/png',
  jpg: 'image/jpeg',
};

function mediaType(contentType: string | undefined): string | undefined {
  return contentType?.split(';')[0]?.trim().toLowerCase();
}

test('start page runs its module script, applies its style sheet and shows its images', async ({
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
  await expect(page).toHaveTitle('Verimora PRO | Üretim, Verimlilik ve Kârlılık');
  await expect(root).toHaveAttribute('lang', 'tr');

  for (const image of [page.locator('.brand-logo'), page.locator('#module1Tab img')]) {
    expect(
      await image.evaluate((element: HTMLImageElement) => element.naturalWidth),
    ).toBeGreaterThan(0);
  }
  await expect(page.locator('header.top')).toHaveCSS('background-color', 'rgb(21, 33, 42)');
  await expect(page.locator('.brand-pro')).toHaveCSS('color', 'rgb(59, 208, 179)');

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

  // Read from the served markup: the splash and its scenes are gone from the live page.
  await page.goto('/');
  const references = await page.evaluate(
    (markup) =>
      [
        ...new DOMParser()
          .parseFromString(markup, 'text/html')
          .querySelectorAll('script[src], link[href], img[src]'),
      ].map((element) => ({
        tag: element.tagName.toLowerCase(),
        type: element.getAttribute('type'),
        reference: element.getAttribute('src') ?? element.getAttribute('href') ?? '',
      })),
    await start.text(),
  );

  const extensions = new Set(references.map(({ reference }) => reference.split('.').pop()));
  expect([...extensions].sort()).toEqual(['css', 'jpg', 'js', 'png']);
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
