import {
  shifts,
  type BackupPreview,
  type RestoreMode,
  type RestoreOutcome,
  type Scenario,
  type StoredRecord,
} from '../host/commands';
import { isIsoDate } from '../tracking/savedRecordStore';

/**
 * The backup file: one JSON document with the product values, the saved calculations and the
 * production records. The host reads and writes it for the desktop program and the page server;
 * a page without the host uses these same rules, with the same texts, on its own storage.
 */

export const backupFormat = 'verimora-pro-yedek';
export const backupFormatVersion = 1;
import { backupValueKeys } from '../keptKeys';

export { backupValueKeys };
export type BackupValueKey = (typeof backupValueKeys)[number];

const maxScenarioNameCharacters = 60;

export type { BackupPreview, RestoreMode, RestoreOutcome, Scenario } from '../host/commands';

export interface BackupContents {
  readonly formatVersion: number;
  readonly programVersion: string;
  readonly createdAt: string;
  /** Only the keys that were stored. */
  readonly values: Partial<Record<BackupValueKey, object>>;
  readonly scenarios: readonly Scenario[];
  readonly records: readonly StoredRecord[];
}

const uuidPattern = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const edgeSpace = /^[ \t\n\r\v\f]|[ \t\n\r\v\f]$/;
const timestampPattern = /^(\d{4}-\d{2}-\d{2})T(\d{2}):(\d{2}):(\d{2})(\.\d+)?Z$/;
const timestampExpected = 'geçerli bir UTC tarih ve saati olmalı (yyyy-aa-ggTss:dd:snZ)';

/** A UTC time as the program writes it: yyyy-mm-ddThh:mm:ss, an optional fraction, "Z". */
export function isUtcTimestamp(text: string): boolean {
  const match = timestampPattern.exec(text);
  if (match === null) return false;
  const [date, hour, minute, second] = [match[1], match[2], match[3], match[4]];
  return (
    date !== undefined &&
    isIsoDate(date) &&
    Number(hour) <= 23 &&
    Number(minute) <= 59 &&
    Number(second) <= 59
  );
}

// Characters as the host counts them: Unicode code points.
const codePoints = (text: string): string[] => Array.from(text);

export function isScenarioName(name: string): boolean {
  return (
    name !== '' && !edgeSpace.test(name) && codePoints(name).length <= maxScenarioNameCharacters
  );
}

class BackupError extends Error {}

type JsonObject = Record<string, unknown>;

function isObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function member(object: JsonObject, name: string, where: string): unknown {
  if (!Object.hasOwn(object, name)) throw new BackupError(`${where}"${name}" eksik`);
  return object[name];
}

function textMember(
  object: JsonObject,
  name: string,
  where: string,
  valid: (text: string) => boolean,
  expected: string,
): string {
  const value = member(object, name, where);
  if (typeof value !== 'string' || !valid(value)) {
    throw new BackupError(`${where}"${name}" ${expected}`);
  }
  return value;
}

function objectMember(object: JsonObject, name: string, where: string): JsonObject {
  const value = member(object, name, where);
  if (!isObject(value)) throw new BackupError(`${where}"${name}" bir nesne olmalı`);
  return value;
}

function listMember(document: JsonObject, name: string, label: string, title: string): unknown[] {
  if (!Object.hasOwn(document, name)) {
    throw new BackupError(`Yedekte ${label} bölümü ("${name}") eksik`);
  }
  const value = document[name];
  if (!Array.isArray(value)) throw new BackupError(`${title} ("${name}") bir liste olmalı`);
  return value;
}

const isUuid = (text: string): boolean => uuidPattern.test(text);

function readScenarios(document: JsonObject): Scenario[] {
  const ids = new Set<string>();
  const names = new Set<string>();
  return listMember(document, 'scenarios', 'senaryolar', 'Senaryolar').map((item, index) => {
    const where = `${index + 1}. senaryo: `;
    if (!isObject(item)) throw new BackupError(`${where}bir nesne olmalı`);
    const scenario: Scenario = {
      id: textMember(item, 'id', where, isUuid, 'bir UUID olmalı'),
      name: textMember(
        item,
        'name',
        where,
        isScenarioName,
        'baştaki ve sondaki boşluklar olmadan 1 ile 60 karakter arasında olmalı',
      ),
      updatedAt: textMember(item, 'updatedAt', where, isUtcTimestamp, timestampExpected),
      payload: objectMember(item, 'payload', where),
    };
    if (ids.has(scenario.id)) {
      throw new BackupError(`${where}"${scenario.id}" kimliği dosyada birden çok kez geçiyor`);
    }
    if (names.has(scenario.name)) {
      throw new BackupError(`${where}"${scenario.name}" adı dosyada birden çok kez geçiyor`);
    }
    ids.add(scenario.id);
    names.add(scenario.name);
    return scenario;
  });
}

const isShift = (text: string): boolean => (shifts as readonly string[]).includes(text);

function readRecords(document: JsonObject): StoredRecord[] {
  const ids = new Set<string>();
  return listMember(document, 'records', 'üretim kayıtları', 'Üretim kayıtları').map(
    (item, index) => {
      const where = `${index + 1}. kayıt: `;
      if (!isObject(item)) throw new BackupError(`${where}bir nesne olmalı`);
      const record = {
        id: textMember(item, 'id', where, isUuid, 'bir UUID olmalı'),
        date: textMember(
          item,
          'date',
          where,
          isIsoDate,
          'yyyy-aa-gg biçiminde gerçek bir gün olmalı',
        ),
        shift: textMember(item, 'shift', where, isShift, 'Gündüz, Akşam, Gece veya Diğer olmalı'),
        createdAt: textMember(item, 'createdAt', where, isUtcTimestamp, timestampExpected),
        summary: objectMember(item, 'summary', where),
        payload: objectMember(item, 'payload', where),
      } as StoredRecord;
      if (ids.has(record.id)) {
        throw new BackupError(`${where}"${record.id}" kimliği dosyada birden çok kez geçiyor`);
      }
      ids.add(record.id);
      return record;
    },
  );
}

function readValues(document: JsonObject): BackupContents['values'] {
  if (!Object.hasOwn(document, 'values')) {
    throw new BackupError('Yedekte ürün değerleri bölümü ("values") eksik');
  }
  const given = document.values;
  if (!isObject(given)) throw new BackupError('Ürün değerleri ("values") bir nesne olmalı');
  const values: Partial<Record<BackupValueKey, object>> = {};
  for (const [key, value] of Object.entries(given)) {
    if (!(backupValueKeys as readonly string[]).includes(key)) {
      throw new BackupError(`Ürün değerlerinde bilinmeyen bölüm: "${key}"`);
    }
    if (value === null) continue;
    if (!isObject(value)) throw new BackupError(`Ürün değeri "${key}" bir nesne olmalı`);
    values[key as BackupValueKey] = value;
  }
  return values;
}

/**
 * Reads and checks a backup document; nothing is stored. Throws an Error naming the first fault,
 * in the words the host uses.
 */
export function readBackup(text: string): BackupContents {
  if (text.trim() === '') throw new BackupError('Yedek dosyası boş');
  let document: unknown;
  try {
    document = JSON.parse(text);
  } catch {
    throw new BackupError(
      'Dosya okunamadı: geçerli bir JSON belgesi değil; bozulmuş ya da başka türde bir dosya olabilir',
    );
  }
  if (!isObject(document) || document.format !== backupFormat) {
    throw new BackupError('Bu dosya bir Verimora PRO yedeği değil');
  }
  const version = document.formatVersion;
  if (typeof version !== 'number' || !Number.isInteger(version) || version < 1) {
    throw new BackupError('Yedeğin biçim sürümü ("formatVersion") okunamadı');
  }
  if (version > backupFormatVersion) {
    throw new BackupError(
      `Bu yedek programın daha yeni bir sürümüyle oluşturulmuş (biçim sürümü ${version}); açmak için programı güncelleyin`,
    );
  }
  const where = 'Yedeğin ';
  return {
    formatVersion: version,
    programVersion: textMember(
      document,
      'programVersion',
      where,
      (text) => text !== '' && new TextEncoder().encode(text).length <= 40,
      'bir sürüm metni olmalı',
    ),
    createdAt: textMember(document, 'createdAt', where, isUtcTimestamp, timestampExpected),
    values: readValues(document),
    scenarios: readScenarios(document),
    records: readRecords(document),
  };
}

export function backupPreview(
  contents: BackupContents,
  fileName: string,
  fileBytes: number,
): BackupPreview {
  const dates = contents.records.map((record) => record.date).sort();
  const [from, to] = [dates[0], dates[dates.length - 1]];
  const dateRange = from === undefined || to === undefined ? null : { from, to };
  return {
    fileName,
    fileBytes,
    formatVersion: contents.formatVersion,
    programVersion: contents.programVersion,
    createdAt: contents.createdAt,
    recordCount: contents.records.length,
    scenarioCount: contents.scenarios.length,
    dateRange,
  };
}

/** What a program keeps that a backup carries. */
export interface BackedUpData {
  readonly values: Partial<Record<BackupValueKey, object>>;
  readonly scenarios: readonly Scenario[];
  readonly records: readonly StoredRecord[];
}

/** The document of `data`, as written to a backup file. */
export function backupDocument(
  data: BackedUpData,
  programVersion: string,
  createdAt: string,
): string {
  const values: Record<string, object | null> = {};
  for (const key of backupValueKeys) values[key] = data.values[key] ?? null;
  const records = [...data.records].sort((a, b) =>
    a.date === b.date ? a.createdAt.localeCompare(b.createdAt) : a.date < b.date ? -1 : 1,
  );
  return `${JSON.stringify({
    format: backupFormat,
    formatVersion: backupFormatVersion,
    programVersion,
    createdAt,
    values,
    scenarios: [...data.scenarios].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0)),
    records: records.map(({ id, date, shift, createdAt: made, summary, payload }) => ({
      id,
      date,
      shift,
      createdAt: made,
      summary,
      payload,
    })),
  })}\n`;
}

/**
 * Names for the backup's new scenarios in a merge: a name already held (or taken by an earlier
 * one of the backup) gets " (yedek)", then " (yedek 2)", …, shortened to stay within 60 characters.
 */
export function mergedScenarioNames(
  taken: readonly string[],
  incoming: readonly string[],
): string[] {
  const used = new Set(taken);
  return incoming.map((name) => {
    let chosen = name;
    for (let attempt = 1; used.has(chosen); attempt += 1) {
      const suffix = attempt === 1 ? ' (yedek)' : ` (yedek ${attempt})`;
      const room = maxScenarioNameCharacters - codePoints(suffix).length;
      chosen = codePoints(name).slice(0, room).join('').replace(/ +$/, '') + suffix;
    }
    used.add(chosen);
    return chosen;
  });
}

/**
 * What a restore leaves: `merge` adds the records and scenarios whose identity is new and keeps
 * the product values; `replace` makes everything exactly the backup's.
 */
export function restoredData(
  current: BackedUpData,
  backup: BackupContents,
  mode: RestoreMode,
): { data: BackedUpData; outcome: RestoreOutcome } {
  const base: BackedUpData =
    mode === 'replace' ? { values: backup.values, scenarios: [], records: [] } : current;
  const scenarioIds = new Set(base.scenarios.map((scenario) => scenario.id));
  const newScenarios = backup.scenarios.filter((scenario) => !scenarioIds.has(scenario.id));
  const names = mergedScenarioNames(
    base.scenarios.map((scenario) => scenario.name),
    newScenarios.map((scenario) => scenario.name),
  );
  const recordIds = new Set(base.records.map((record) => record.id));
  const newRecords = backup.records.filter((record) => !recordIds.has(record.id));
  return {
    data: {
      values: base.values,
      scenarios: [
        ...base.scenarios,
        ...newScenarios.map((scenario, index) => ({ ...scenario, name: names[index] ?? '' })),
      ],
      records: [...base.records, ...newRecords],
    },
    outcome: {
      mode,
      recordsAdded: newRecords.length,
      recordsSkipped: backup.records.length - newRecords.length,
      scenariosAdded: newScenarios.length,
      scenariosSkipped: backup.scenarios.length - newScenarios.length,
      scenariosRenamed: newScenarios.filter((scenario, index) => names[index] !== scenario.name)
        .length,
      safetyCopy: '',
    },
  };
}
