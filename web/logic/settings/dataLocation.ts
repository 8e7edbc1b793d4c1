/**
 * Settings, "Veri Konumu": this computer's file or a shared PostgreSQL server. The choice is kept
 * as this computer's value (never with the password); the password goes to the host, which keeps
 * it in the desktop's keyring. "Bağlantıyı Sına" asks the host to connect and says what it found.
 */
import { requireById } from '../dom';
import { messageOf } from '../failure';
import { formatNumber } from '../formats';
import { command, currentHost } from '../host/bridge';
import type { DataLocation } from '../host/commands';
import { keptKeys } from '../keptKeys';
import type { KeptValues } from '../keptValues';

const defaultPort = 5432;

export const localDataLocation: DataLocation = {
  mode: 'local',
  host: '',
  port: defaultPort,
  database: 'verimora',
  user: '',
  tls: 'required',
  caFile: '',
  clientCertFile: '',
  clientKeyFile: '',
  plant: '',
};

const tlsChoices: readonly DataLocation['tls'][] = ['required', 'verifyFull', 'disabled'];

/** A kept location as far as it can be read; what is missing or malformed takes its default. */
export function readDataLocation(kept: unknown): DataLocation {
  if (typeof kept !== 'object' || kept === null) return localDataLocation;
  const value = kept as Record<string, unknown>;
  const text = (name: keyof DataLocation, fallback: string): string =>
    typeof value[name] === 'string' ? value[name] : fallback;
  const port = value.port;
  const tls = value.tls;
  return {
    mode: value.mode === 'shared' ? 'shared' : 'local',
    host: text('host', ''),
    port: typeof port === 'number' && Number.isInteger(port) ? port : defaultPort,
    database: text('database', localDataLocation.database),
    user: text('user', ''),
    tls: tlsChoices.find((choice) => choice === tls) ?? 'required',
    caFile: text('caFile', ''),
    clientCertFile: text('clientCertFile', ''),
    clientKeyFile: text('clientKeyFile', ''),
    plant: text('plant', ''),
  };
}

/** Why the typed server cannot be used as it is; null when it can. */
export function dataLocationProblem(location: DataLocation, portText: string): string | null {
  if (location.mode === 'local') return null;
  const missing = [
    location.host === '' ? 'sunucu' : null,
    location.database === '' ? 'veritabanı' : null,
    location.user === '' ? 'kullanıcı adı' : null,
    location.plant === '' ? 'tesis adı' : null,
  ].filter((name): name is string => name !== null);
  if (missing.length > 0) return `Paylaşılan sunucu için gerekli: ${missing.join(', ')}.`;
  if (!/^\d{1,5}$/.test(portText) || location.port < 1 || location.port > 65535) {
    return 'Port 1 ile 65535 arasında bir tam sayı olmalı.';
  }
  if (location.tls === 'verifyFull' && location.caFile === '') {
    return 'Sertifika doğrulaması için CA dosyasının yolunu yazın.';
  }
  if ((location.clientCertFile === '') !== (location.clientKeyFile === '')) {
    return 'İstemci sertifikasıyla giriş için sertifika dosyasını ve anahtar dosyasını birlikte yazın.';
  }
  return null;
}

export class DataLocationSettings {
  private readonly local = requireById('dataLocationLocal', HTMLInputElement);
  private readonly shared = requireById('dataLocationShared', HTMLInputElement);
  private readonly server = requireById('dataLocationServer', HTMLFieldSetElement);
  private readonly host = requireById('dataLocationHost', HTMLInputElement);
  private readonly port = requireById('dataLocationPort', HTMLInputElement);
  private readonly database = requireById('dataLocationDatabase', HTMLInputElement);
  private readonly user = requireById('dataLocationUser', HTMLInputElement);
  private readonly password = requireById('dataLocationPassword', HTMLInputElement);
  private readonly tls = requireById('dataLocationTls', HTMLSelectElement);
  private readonly caFile = requireById('dataLocationCaFile', HTMLInputElement);
  private readonly clientCertFile = requireById('dataLocationClientCertFile', HTMLInputElement);
  private readonly clientKeyFile = requireById('dataLocationClientKeyFile', HTMLInputElement);
  private readonly plant = requireById('dataLocationPlant', HTMLInputElement);
  private readonly testButton = requireById('dataLocationTestBtn', HTMLButtonElement);
  private readonly saveButton = requireById('dataLocationSaveBtn', HTMLButtonElement);
  private readonly status = requireById('dataLocationStatus');
  private readonly move = requireById('dataLocationMove');
  private readonly moveButton = requireById('dataLocationMoveBtn', HTMLButtonElement);
  private readonly moveConfirm = requireById('dataLocationMoveConfirmBtn', HTMLButtonElement);
  private readonly moveStatus = requireById('dataLocationMoveStatus');

  constructor(private readonly keptValues: KeptValues) {}

  wire(): void {
    for (const choice of [this.local, this.shared]) {
      choice.addEventListener('change', () => {
        this.followMode();
      });
    }
    this.testButton.addEventListener('click', () => {
      void this.test();
    });
    this.saveButton.addEventListener('click', () => {
      void this.save();
    });
    this.moveButton.addEventListener('click', () => {
      void this.previewMove();
    });
    this.moveConfirm.addEventListener('click', () => {
      void this.confirmMove();
    });
  }

  /** Shows the kept choice; the password box stays empty (the host keeps the password). */
  async load(): Promise<void> {
    const location = readDataLocation(
      await this.keptValues.get(keptKeys.dataLocation).catch(() => null),
    );
    this.local.checked = location.mode === 'local';
    this.shared.checked = location.mode === 'shared';
    this.host.value = location.host;
    this.port.value = String(location.port);
    this.database.value = location.database;
    this.user.value = location.user;
    this.password.value = '';
    this.tls.value = location.tls;
    this.caFile.value = location.caFile;
    this.clientCertFile.value = location.clientCertFile;
    this.clientKeyFile.value = location.clientKeyFile;
    this.plant.value = location.plant;
    this.followMode();
    // Moving is offered once this program runs on the shared server.
    const host = currentHost();
    const changes = host === null ? null : await command(host, 'storage_changes').catch(() => null);
    this.move.hidden = changes?.shared !== true;
  }

  private async previewMove(): Promise<void> {
    const host = currentHost();
    if (host === null) return;
    this.moveButton.disabled = true;
    this.moveConfirm.hidden = true;
    this.moveStatus.textContent = 'Bu bilgisayardaki kayıtlar sayılıyor…';
    try {
      const found = await command(host, 'storage_move', { confirm: false });
      if (!('recordsNew' in found)) return;
      const count = (n: number): string => formatNumber(n, 0);
      const nothing = found.recordsNew === 0 && found.scenariosNew === 0;
      this.moveStatus.textContent = nothing
        ? `Bu bilgisayardaki ${count(found.records)} kaydın ve ${count(found.scenarios)} hesabın hepsi sunucuda var; taşınacak bir şey yok.`
        : `Bu bilgisayarda ${count(found.records)} kayıt ve ${count(found.scenarios)} kayıtlı hesap var. Sunucuya ${count(found.recordsNew)} kayıt ve ${count(found.scenariosNew)} hesap eklenecek; sunucuda olanlar atlanır, hiçbir şey silinmez.`;
      this.moveConfirm.hidden = nothing;
    } catch (failure) {
      this.moveStatus.textContent = `Kayıtlar sayılamadı: ${messageOf(failure)}`;
    } finally {
      this.moveButton.disabled = false;
    }
  }

  private async confirmMove(): Promise<void> {
    const host = currentHost();
    if (host === null) return;
    this.moveConfirm.disabled = true;
    this.moveStatus.textContent = 'Kayıtlar sunucuya taşınıyor…';
    try {
      const done = await command(host, 'storage_move', { confirm: true });
      if (!('recordsAdded' in done)) return;
      const count = (n: number): string => formatNumber(n, 0);
      this.moveStatus.textContent = `Taşındı: ${count(done.recordsAdded)} kayıt ve ${count(done.scenariosAdded)} hesap sunucuya eklendi; ${count(done.recordsSkipped)} kayıt ve ${count(done.scenariosSkipped)} hesap zaten sunucuda olduğu için atlandı.`;
      this.moveConfirm.hidden = true;
    } catch (failure) {
      this.moveStatus.textContent = `Taşınamadı: ${messageOf(failure)}`;
    } finally {
      this.moveConfirm.disabled = false;
    }
  }

  private followMode(): void {
    this.server.disabled = !this.shared.checked;
    this.testButton.disabled = !this.shared.checked;
  }

  private typed(): DataLocation {
    return {
      mode: this.shared.checked ? 'shared' : 'local',
      host: this.host.value.trim(),
      port: Number(this.port.value.trim()),
      database: this.database.value.trim(),
      user: this.user.value.trim(),
      tls: readDataLocation({ tls: this.tls.value }).tls,
      caFile: this.caFile.value.trim(),
      clientCertFile: this.clientCertFile.value.trim(),
      clientKeyFile: this.clientKeyFile.value.trim(),
      plant: this.plant.value.trim().replace(/\s+/g, ' '),
    };
  }

  private say(text: string): void {
    this.status.textContent = text;
  }

  private async test(): Promise<void> {
    const location = this.typed();
    const problem = dataLocationProblem({ ...location, mode: 'shared' }, this.port.value.trim());
    if (problem !== null) {
      this.say(problem);
      return;
    }
    const host = currentHost();
    if (host === null) {
      this.say('Bağlantı yalnızca Verimora PRO içinde veya verimora-serve ile sınanabilir.');
      return;
    }
    this.testButton.disabled = true;
    this.say('Sunucuya bağlanılıyor…');
    try {
      const found = await command(host, 'storage_test', {
        location,
        password: this.password.value,
      });
      this.say(
        `Bağlantı kuruldu: PostgreSQL ${found.version}, gidiş-dönüş ${formatNumber(found.roundTripMs, 1)} ms.`,
      );
    } catch (failure) {
      this.say(`Bağlantı kurulamadı: ${messageOf(failure)}`);
    } finally {
      this.followMode();
    }
  }

  private async save(): Promise<void> {
    const location = this.typed();
    const problem = dataLocationProblem(location, this.port.value.trim());
    if (problem !== null) {
      this.say(problem);
      return;
    }
    this.saveButton.disabled = true;
    try {
      await this.keptValues.put(keptKeys.dataLocation, location);
      const host = currentHost();
      let passwordNote = '';
      if (location.mode === 'shared' && this.password.value !== '' && host !== null) {
        const keptPassword = await command(host, 'storage_password_keep', {
          location,
          password: this.password.value,
        });
        passwordNote = keptPassword.keyring
          ? ' Parola bu bilgisayarın anahtarlığında saklandı.'
          : ' Bu bilgisayarda anahtarlık yok: parola saklanmadı; program her açılışta parolayı burada ister.';
      }
      this.password.value = '';
      this.say(
        location.mode === 'local'
          ? 'Veri konumu kaydedildi: bu bilgisayar. Program yeniden açıldığında geçerli olur.'
          : `Veri konumu kaydedildi: ${location.host}:${String(location.port)}/${location.database}, tesis ${location.plant}. Program yeniden açıldığında geçerli olur.${passwordNote}`,
      );
    } catch (failure) {
      this.say(`Veri konumu kaydedilemedi: ${messageOf(failure)}`);
    } finally {
      this.saveButton.disabled = false;
    }
  }
}
