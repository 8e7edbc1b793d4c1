/** How the bridge answered the start page's `app_info` question. */
export type BridgeOutcome =
  | { readonly kind: 'absent' }
  | { readonly kind: 'answered'; readonly result: unknown }
  | { readonly kind: 'failed'; readonly message: string };

/** The bridge line of the start page: its marker and the words after "Masaüstü köprüsü: ". */
export interface BridgeCheck {
  readonly state: 'ok' | 'absent' | 'failed';
  readonly result: string;
}

export function describeBridge(outcome: BridgeOutcome): BridgeCheck {
  switch (outcome.kind) {
    case 'absent':
      return { state: 'absent', result: 'yok' };
    case 'failed':
      return {
        state: 'failed',
        result: outcome.message === '' ? 'hata' : `hata (${outcome.message})`,
      };
    case 'answered': {
      const { name, version } = (outcome.result ?? {}) as { name?: unknown; version?: unknown };
      return typeof name === 'string' && typeof version === 'string'
        ? { state: 'ok', result: `${name} ${version}` }
        : { state: 'failed', result: 'beklenmeyen yanıt' };
    }
  }
}
