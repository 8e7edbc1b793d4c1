import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  addressWithoutScheme,
  hasHost,
  invoke,
  openProductPage,
  type ProductPageEnvironment,
  type VerimoraHost,
} from './bridge';

const productPageUrl = 'https://verimora.example/verimora-pro';
const failureNotice =
  'Ürün sayfası açılamadı. Tarayıcınızda verimora.example/verimora-pro adresini açabilirsiniz.';

interface Calls {
  invoked: { name: string; args: unknown }[];
  opened: unknown[][];
  controlDisabledDuringCall: boolean[];
}

interface ProductPageCase {
  title: string;
  host: ((name: string) => Promise<unknown>) | null;
  openWindow?: () => unknown;
  succeeds: boolean;
}

const productPageCases: ProductPageCase[] = [
  { title: 'bridge resolves', host: () => Promise.resolve(null), succeeds: true },
  {
    title: 'bridge rejects with the system error',
    host: () => Promise.reject(new Error('Dosya ya da dizin yok')),
    succeeds: false,
  },
  {
    title: 'bridge throws synchronously',
    host: () => {
      throw new Error('köprü kapalı');
    },
    succeeds: false,
  },
  {
    // With "noopener" the browser returns null from window.open although the tab opened.
    title: 'no bridge, new tab opened',
    host: null,
    openWindow: () => null,
    succeeds: true,
  },
  {
    title: 'no bridge, opening the tab throws',
    host: null,
    openWindow: () => {
      throw new DOMException('Pencere açılamadı', 'InvalidAccessError');
    },
    succeeds: false,
  },
];

function environmentFor(testCase: ProductPageCase, control: { disabled: boolean }) {
  const calls: Calls = { invoked: [], opened: [], controlDisabledDuringCall: [] };
  const { host: answer, openWindow = () => null } = testCase;
  const host: VerimoraHost | null =
    answer === null
      ? null
      : {
          invoke: (name, args) => {
            calls.invoked.push({ name, args });
            calls.controlDisabledDuringCall.push(control.disabled);
            return answer(name);
          },
        };
  const environment: ProductPageEnvironment = {
    host,
    openWindow: (...args) => {
      calls.opened.push(args);
      calls.controlDisabledDuringCall.push(control.disabled);
      return openWindow();
    },
    productPageUrl,
  };
  return { environment, calls };
}

describe('openProductPage', () => {
  it.each(productPageCases)('$title', async (testCase) => {
    const control = { disabled: false };
    const statusLine = { hidden: true, textContent: '' as string | null };
    const { environment, calls } = environmentFor(testCase, control);

    const carriedOn = await openProductPage(control, statusLine, environment);

    expect(carriedOn).toBe(testCase.succeeds);
    expect(calls.controlDisabledDuringCall).toEqual([true]);
    expect(control.disabled).toBe(false);
    if (testCase.host === null) {
      expect(calls.invoked).toEqual([]);
      expect(calls.opened).toEqual([[productPageUrl, '_blank', 'noopener,noreferrer']]);
    } else {
      expect(calls.invoked).toEqual([{ name: 'open_product_page', args: {} }]);
      expect(calls.opened).toEqual([]);
    }
    if (testCase.succeeds) {
      expect(statusLine).toEqual({ hidden: true, textContent: '' });
    } else {
      expect(statusLine).toEqual({ hidden: false, textContent: failureNotice });
    }
  });

  it('hides an earlier failure notice once the page opens', async () => {
    const control = { disabled: false };
    const statusLine = { hidden: true, textContent: null as string | null };
    let answer: Promise<unknown> = Promise.reject(new Error('yok'));
    const environment: ProductPageEnvironment = {
      host: { invoke: () => answer },
      openWindow: () => null,
      productPageUrl,
    };

    expect(await openProductPage(control, statusLine, environment)).toBe(false);
    expect(statusLine.hidden).toBe(false);

    answer = Promise.resolve(null);
    expect(await openProductPage(control, statusLine, environment)).toBe(true);
    expect(statusLine.hidden).toBe(true);
    expect(control.disabled).toBe(false);
  });
});

describe('addressWithoutScheme', () => {
  it.each([
    ['https://verimora.example/verimora-pro', 'verimora.example/verimora-pro'],
    ['http://verimora.example/', 'verimora.example/'],
    ['HTTPS://Verimora.Example/a?b=https://c', 'Verimora.Example/a?b=https://c'],
    ['verimora.example/verimora-pro', 'verimora.example/verimora-pro'],
  ])('%s → %s', (url, shown) => {
    expect(addressWithoutScheme(url)).toBe(shown);
  });
});

describe('invoke', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it('rejects with a Turkish notice naming the command when there is no bridge', async () => {
    expect(hasHost()).toBe(false);
    await expect(invoke('app_info')).rejects.toThrow(
      'Masaüstü köprüsü yok: "app_info" komutu yalnızca Verimora PRO masaüstü programında çalışır.',
    );
  });

  it('passes name and arguments through and resolves with the result', async () => {
    const identity = { name: 'Verimora PRO Demo', version: '1.2.22' };
    const calls: unknown[][] = [];
    vi.stubGlobal('verimoraHost', {
      invoke: (...args: unknown[]) => {
        calls.push(args);
        return Promise.resolve(identity);
      },
    });

    expect(hasHost()).toBe(true);
    await expect(invoke('app_info')).resolves.toEqual(identity);
    await expect(invoke('store_get', { key: 'ayarlar' })).resolves.toEqual(identity);
    expect(calls).toEqual([
      ['app_info', {}],
      ['store_get', { key: 'ayarlar' }],
    ]);
  });

  it.each([
    ['an Error', new Error('Bilinmeyen komut: "foo"')],
    ['a text', 'Bilinmeyen komut: "foo"'],
  ])('turns a rejection with %s into an Error with the same text', async (_kind, rejection) => {
    vi.stubGlobal('verimoraHost', {
      // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors -- a host may reject with a bare text.
      invoke: () => Promise.reject(rejection),
    });

    const failure: unknown = await invoke('records_years').catch((error: unknown) => error);

    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe('Bilinmeyen komut: "foo"');
  });

  it.each([
    ['an object without invoke', {}],
    ['a non-function invoke', { invoke: 'app_info' }],
    ['null', null],
  ])('treats %s as no bridge', (_kind, value) => {
    vi.stubGlobal('verimoraHost', value);
    expect(hasHost()).toBe(false);
  });
});
