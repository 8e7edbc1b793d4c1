import { describe, expect, it } from 'vitest';
import { dataLocationProblem, localDataLocation, readDataLocation } from './dataLocation';

const server = {
  ...localDataLocation,
  mode: 'shared' as const,
  host: 'db.ornek.com.tr',
  user: 'verimora',
  plant: 'Merkez Tesis',
};

describe('the kept data location', () => {
  it('reads what it can and takes the defaults for the rest', () => {
    expect(readDataLocation(null)).toEqual(localDataLocation);
    expect(readDataLocation({ mode: 'shared', port: '5432', tls: 'prefer', host: 7 })).toEqual({
      ...localDataLocation,
      mode: 'shared',
    });
    expect(readDataLocation({ ...server, port: 6432, tls: 'verifyFull' })).toEqual({
      ...server,
      port: 6432,
      tls: 'verifyFull',
    });
  });

  it.each([
    ['this computer needs nothing', localDataLocation, '5432', null],
    ['a complete server', server, '5432', null],
    [
      'a server without its names',
      { ...server, host: '', user: '', plant: '' },
      '5432',
      'Paylaşılan sunucu için gerekli: sunucu, kullanıcı adı, tesis adı.',
    ],
    [
      'a port that is no number',
      { ...server, port: NaN },
      '54a2',
      'Port 1 ile 65535 arasında bir tam sayı olmalı.',
    ],
    [
      'a port past the last',
      { ...server, port: 70000 },
      '70000',
      'Port 1 ile 65535 arasında bir tam sayı olmalı.',
    ],
    [
      'a client certificate without its key',
      { ...server, clientCertFile: '/etc/verimora/istemci.crt' },
      '5432',
      'İstemci sertifikasıyla giriş için sertifika dosyasını ve anahtar dosyasını birlikte yazın.',
    ],
    [
      'a client certificate with its key',
      {
        ...server,
        clientCertFile: '/etc/verimora/istemci.crt',
        clientKeyFile: '/etc/verimora/istemci.key',
      },
      '5432',
      null,
    ],
    [
      'a full check without its CA',
      { ...server, tls: 'verifyFull' as const },
      '5432',
      'Sertifika doğrulaması için CA dosyasının yolunu yazın.',
    ],
  ])('%s', (_, location, port, problem) => {
    expect(dataLocationProblem(location, port)).toBe(problem);
  });
});
