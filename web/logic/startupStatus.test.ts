import { describe, expect, it } from 'vitest';
import { describeBridge, type BridgeCheck, type BridgeOutcome } from './startupStatus';

describe('describeBridge', () => {
  it.each<[string, BridgeOutcome, BridgeCheck]>([
    [
      'identity from app_info',
      {
        kind: 'answered',
        result: {
          name: 'Verimora PRO Demo',
          version: '1.2.22',
          identifier: 'com.verimora.pro.demo',
        },
      },
      { state: 'ok', result: 'Verimora PRO Demo 1.2.22' },
    ],
    ['no bridge', { kind: 'absent' }, { state: 'absent', result: 'yok' }],
    [
      'rejection',
      { kind: 'failed', message: 'Bilinmeyen komut: "app_info"' },
      { state: 'failed', result: 'hata (Bilinmeyen komut: "app_info")' },
    ],
    [
      'rejection without text',
      { kind: 'failed', message: '' },
      { state: 'failed', result: 'hata' },
    ],
    [
      'null result',
      { kind: 'answered', result: null },
      { state: 'failed', result: 'beklenmeyen yanıt' },
    ],
    [
      'version missing',
      { kind: 'answered', result: { name: 'Verimora PRO Demo' } },
      { state: 'failed', result: 'beklenmeyen yanıt' },
    ],
    [
      'version not text',
      { kind: 'answered', result: { name: 'Verimora PRO Demo', version: 1.2 } },
      { state: 'failed', result: 'beklenmeyen yanıt' },
    ],
  ])('%s', (_title, outcome, shown) => {
    expect(describeBridge(outcome)).toEqual(shown);
  });
});
