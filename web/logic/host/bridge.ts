import { PRODUCT_PAGE_URL } from '../config';
import type { ArgsOf, CommandName, ReplyOf } from './commands';

/** The bridge the desktop host (or verimora-serve) injects before any page script runs. */
export interface VerimoraHost {
  /** Resolves with the command's JSON result; rejects with an Error carrying the host's text. */
  readonly invoke: (name: string, args?: object) => Promise<unknown>;
}

declare global {
  interface Window {
    readonly verimoraHost?: VerimoraHost;
  }
}

/** What the product page control needs from its surroundings; tests pass their own. */
export interface ProductPageEnvironment {
  readonly host: VerimoraHost | null;
  /** `window.open`; with "noopener" a browser returns null even when the tab did open. */
  readonly openWindow: (url: string, target: string, features: string) => unknown;
  readonly productPageUrl: string;
}

/** A control that can be switched off while its action runs (a button). */
export interface Switchable {
  disabled: boolean;
}

/** A line that stays hidden until it has something to say. */
export interface StatusLine {
  hidden: HTMLElement['hidden'];
  textContent: string | null;
}

/** The injected bridge, or null when the page runs outside the host (for example from a file). */
export function currentHost(): VerimoraHost | null {
  const candidate: unknown = (globalThis as { verimoraHost?: unknown }).verimoraHost;
  if (typeof candidate !== 'object' || candidate === null) return null;
  return typeof (candidate as { invoke?: unknown }).invoke === 'function'
    ? (candidate as VerimoraHost)
    : null;
}

export function hasHost(): boolean {
  return currentHost() !== null;
}

// Commands that take nothing may be called without arguments.
type ArgsParam<N extends CommandName> =
  Record<string, never> extends ArgsOf<N> ? [args?: ArgsOf<N>] : [args: ArgsOf<N>];

/**
 * Calls a host command on `host` with the arguments the command list declares; the answer has the
 * list's shape on the host's word. Rejects with an Error: the host's own text, or a Turkish notice
 * when there is no bridge.
 */
export async function command<N extends CommandName>(
  host: VerimoraHost | null,
  name: N,
  ...args: ArgsParam<N>
): Promise<ReplyOf<N>> {
  const reply: unknown = await callHost(host, name, args[0] ?? {});
  return reply as ReplyOf<N>;
}

/** Calls a host command on this page's bridge, as `command` does. */
export function invoke<N extends CommandName>(
  name: N,
  ...args: ArgsParam<N>
): Promise<ReplyOf<N>> {
  return command(currentHost(), name, ...args);
}

async function callHost(host: VerimoraHost | null, name: string, args: object): Promise<unknown> {
  if (host === null) {
    throw new Error(
      `Masaüstü köprüsü yok: "${name}" komutu yalnızca Verimora PRO masaüstü programında çalışır.`,
    );
  }
  try {
    return await host.invoke(name, args);
  } catch (failure) {
    throw failure instanceof Error ? failure : new Error(String(failure));
  }
}

export function browserEnvironment(): ProductPageEnvironment {
  return {
    host: currentHost(),
    openWindow: (url, target, features) => window.open(url, target, features),
    productPageUrl: PRODUCT_PAGE_URL,
  };
}

/** "https://verimora.example/verimora-pro" → "verimora.example/verimora-pro". */
export function addressWithoutScheme(url: string): string {
  return url.replace(/^[a-z][a-z0-9+.-]*:\/\//i, '');
}

export function productPageFailureNotice(url: string): string {
  return `Ürün sayfası açılamadı. Tarayıcınızda ${addressWithoutScheme(url)} adresini açabilirsiniz.`;
}

/**
 * Opens the product's web page: through the host when there is a bridge, otherwise in a new tab.
 * Returns true when the caller should carry on (and close its dialog, if any); on failure it
 * shows the notice in `statusLine` and returns false. `control` is usable again either way.
 */
export async function openProductPage(
  control: Switchable,
  statusLine: StatusLine,
  environment: ProductPageEnvironment = browserEnvironment(),
): Promise<boolean> {
  control.disabled = true;
  try {
    if (environment.host !== null) {
      await command(environment.host, 'open_product_page');
    } else {
      // A blocked pop-up cannot be told apart from a successful "noopener" open (both give
      // null), so only a thrown error counts as failure here.
      environment.openWindow(environment.productPageUrl, '_blank', 'noopener,noreferrer');
    }
    statusLine.hidden = true;
    return true;
  } catch {
    statusLine.textContent = productPageFailureNotice(environment.productPageUrl);
    statusLine.hidden = false;
    return false;
  } finally {
    control.disabled = false;
  }
}
