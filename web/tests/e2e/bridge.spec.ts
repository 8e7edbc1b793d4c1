import type {} from '../../logic/host/bridge';
import { expect, test } from './serve.fixture';

const identity = {
  name: 'Verimora PRO Demo',
  version: '1.2.22',
  identifier: 'com.verimora.pro.demo',
  // The page server has no file dialogs: the page chooses backup files itself.
  fileDialogs: false,
};

test('the injected bridge answers app_info and the page reports itself ready', async ({ page }) => {
  await page.goto('/');
  const root = page.locator('html');
  await expect(root).toHaveAttribute('data-page-ready', 'true');

  const answer = await page.evaluate(async () => {
    const host = window.verimoraHost;
    if (host === undefined) return { frozen: false, result: 'no bridge' };
    return { frozen: Object.isFrozen(host), result: await host.invoke('app_info') };
  });
  expect(answer).toEqual({ frozen: true, result: identity });
});

for (const name of ['foo', 'APP_INFO', 'app_info ', 'open_product_page_']) {
  test(`an unknown command "${name}" rejects with a text`, async ({ page }) => {
    await page.goto('/');
    const outcome = await page.evaluate(async (commandName) => {
      try {
        const result: unknown = await window.verimoraHost?.invoke(commandName);
        return { settled: 'resolved', result };
      } catch (failure) {
        return {
          settled: 'rejected',
          isError: failure instanceof Error,
          message: failure instanceof Error ? failure.message : String(failure),
        };
      }
    }, name);
    expect(outcome).toMatchObject({ settled: 'rejected', isError: true });
    expect(outcome.message).toContain(`"${name}"`);
  });
}

test.describe('POST /__host/invoke', () => {
  const cases: { title: string; origin: (own: string) => string | null; status: number }[] = [
    { title: 'from its own origin is answered', origin: (own) => own, status: 200 },
    { title: 'without an Origin header is refused', origin: () => null, status: 403 },
    {
      title: 'from another site is refused',
      origin: () => 'http://evil.example',
      status: 403,
    },
    { title: 'from an opaque origin is refused', origin: () => 'null', status: 403 },
    {
      title: 'from another loopback port is refused',
      origin: (own) => own.replace(/:\d+$/, ':1'),
      status: 403,
    },
  ];

  for (const { title, origin, status } of cases) {
    test(title, async ({ request, baseURL }) => {
      const header = origin(new URL(baseURL ?? '').origin);
      const answer = await request.post('/__host/invoke', {
        headers: header === null ? {} : { Origin: header },
        data: { name: 'app_info', args: {} },
      });
      expect(answer.status()).toBe(status);
      if (status === 200) {
        expect(await answer.json()).toEqual({ ok: true, result: identity });
      }
    });
  }

  test('answers an unknown command from its own origin with a rejection text', async ({
    request,
    baseURL,
  }) => {
    const answer = await request.post('/__host/invoke', {
      headers: { Origin: new URL(baseURL ?? '').origin },
      data: { name: 'foo', args: {} },
    });
    expect(answer.status()).toBe(200);
    const body = (await answer.json()) as { ok: unknown; error: unknown };
    expect(body.ok).toBe(false);
    expect(typeof body.error === 'string' && body.error.includes('"foo"')).toBe(true);
  });
});
