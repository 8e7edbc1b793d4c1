import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  expect,
  openApp,
  seedStore,
  startServe,
  stopServe,
  storedValue,
  test,
} from './serve.fixture';
import { startPostgres, stopPostgres, type TestServer } from '../postgres';
import type { RunningServe } from '../serve';

// Settings, "Veri Konumu", against a real PostgreSQL server: the connection test answers with the
// server's version or the precise reason, and the kept choice never holds the password.

test.describe.configure({ mode: 'serial', timeout: 120_000 });

let postgres: TestServer;
let serve: RunningServe;
let folder: string;

test.beforeAll(async () => {
  postgres = await startPostgres();
  folder = await mkdtemp(join(tmpdir(), 'verimora-location-'));
  serve = await startServe(folder);
  await seedStore(serve.url, 'preferences.onboardingHidden', true);
});

test.afterAll(async () => {
  await stopServe(serve);
  await rm(folder, { recursive: true, force: true });
  await stopPostgres(postgres);
});

test('the connection test names the server or the reason, and the kept choice has no password', async ({
  page,
}) => {
  await openApp(page, serve.url);
  await page.click('#headerSettingsBtn');
  await expect(page.locator('#dataLocationLocal')).toBeChecked();
  await expect(page.locator('#dataLocationHost')).toBeDisabled();

  await page.check('#dataLocationShared');
  await page.click('#dataLocationTestBtn');
  await expect(page.locator('#dataLocationStatus')).toHaveText(
    'Paylaşılan sunucu için gerekli: sunucu, kullanıcı adı, tesis adı.',
  );
  await page.fill('#dataLocationHost', postgres.host);
  await page.fill('#dataLocationPort', String(postgres.port));
  await page.fill('#dataLocationDatabase', postgres.database);
  await page.fill('#dataLocationUser', postgres.user);
  await page.fill('#dataLocationPlant', '  Merkez   Tesis ');
  await page.selectOption('#dataLocationTls', 'verifyFull');
  await page.fill('#dataLocationCaFile', postgres.caFile);

  await page.fill('#dataLocationPassword', 'yanlış');
  await page.click('#dataLocationTestBtn');
  await expect(page.locator('#dataLocationStatus')).toHaveText(
    'Bağlantı kurulamadı: Kullanıcı adı veya parola yanlış (verimora)',
  );
  await page.fill('#dataLocationPassword', postgres.password);
  await page.click('#dataLocationTestBtn');
  await expect(page.locator('#dataLocationStatus')).toHaveText(
    /^Bağlantı kuruldu: PostgreSQL \d+\.\d+, gidiş-dönüş \d+,\d ms\.$/,
  );

  await page.click('#dataLocationSaveBtn');
  await expect(page.locator('#dataLocationStatus')).toContainText(
    `Veri konumu kaydedildi: ${postgres.host}:${String(postgres.port)}/${postgres.database}, tesis Merkez Tesis.`,
  );
  await expect(page.locator('#dataLocationPassword')).toHaveValue('');
  const kept = await storedValue(page, 'storage.location');
  expect(kept).toEqual({
    mode: 'shared',
    host: postgres.host,
    port: postgres.port,
    database: postgres.database,
    user: postgres.user,
    tls: 'verifyFull',
    caFile: postgres.caFile,
    clientCertFile: '',
    clientKeyFile: '',
    plant: 'Merkez Tesis',
  });
  expect(JSON.stringify(kept)).not.toContain(postgres.password);
});

test('a client certificate signs in without a password, and a missing key file is named', async ({
  page,
}) => {
  await openApp(page, serve.url);
  await page.click('#headerSettingsBtn');
  await page.check('#dataLocationShared');
  await page.fill('#dataLocationHost', postgres.host);
  await page.fill('#dataLocationPort', String(postgres.port));
  await page.fill('#dataLocationDatabase', postgres.database);
  await page.fill('#dataLocationUser', postgres.certUser);
  await page.fill('#dataLocationPassword', '');
  await page.fill('#dataLocationPlant', 'Merkez Tesis');
  await page.selectOption('#dataLocationTls', 'verifyFull');
  await page.fill('#dataLocationCaFile', postgres.caFile);
  const status = page.locator('#dataLocationStatus');

  await page.fill('#dataLocationClientCertFile', '');
  await page.fill('#dataLocationClientKeyFile', '');
  await page.click('#dataLocationTestBtn');
  await expect(status).toHaveText(
    "Bağlantı kurulamadı: Sunucu bu kullanıcı için istemci sertifikası istiyor: Veri Konumu'nda sertifika ve anahtar dosyasını girin",
  );
  await page.fill('#dataLocationClientCertFile', postgres.clientCert);
  await page.click('#dataLocationTestBtn');
  await expect(status).toHaveText(
    'İstemci sertifikasıyla giriş için sertifika dosyasını ve anahtar dosyasını birlikte yazın.',
  );
  const missingKey = `${postgres.clientKey}.yok`;
  await page.fill('#dataLocationClientKeyFile', missingKey);
  await page.click('#dataLocationTestBtn');
  await expect(status).toHaveText(
    `Bağlantı kurulamadı: İstemci sertifikasının anahtar dosyası bulunamadı: ${missingKey}`,
  );
  await page.fill('#dataLocationClientKeyFile', postgres.clientKey);
  await page.click('#dataLocationTestBtn');
  await expect(status).toHaveText(/^Bağlantı kuruldu: PostgreSQL \d+\.\d+/);

  await page.click('#dataLocationSaveBtn');
  await expect(status).toContainText('Veri konumu kaydedildi:');
  expect(await storedValue(page, 'storage.location')).toMatchObject({
    user: postgres.certUser,
    clientCertFile: postgres.clientCert,
    clientKeyFile: postgres.clientKey,
  });
});
