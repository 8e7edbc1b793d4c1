import { describe, expect, it } from 'vitest';

// The same bad files and good file the host's reading is tested with.
import shared from '../../../host/tests/data/backup_files.json';
import {
  backupDocument,
  backupPreview,
  mergedScenarioNames,
  readBackup,
  restoredData,
  type BackedUpData,
} from './backupDocument';

const validText = JSON.stringify(shared.valid);

describe('reading a backup file', () => {
  it.each(shared.bad.map((row) => [row.case, row] as const))(
    'refuses %s with its own reason',
    (_name, row) => {
      const text = 'text' in row ? row.text : JSON.stringify(row.document);
      expect(() => readBackup(text)).toThrow(new Error(row.error));
    },
  );

  it('reads a good file whole and previews it as the host does', () => {
    const contents = readBackup(validText);
    const { fileName, fileBytes, ...preview } = backupPreview(contents, 'yedek.json', 1234);
    expect([fileName, fileBytes]).toEqual(['yedek.json', 1234]);
    expect(preview).toEqual(shared.validPreview);
    expect(contents.values).toEqual({
      'standards.working': shared.valid.values['standards.working'],
    });
    expect(contents.records[0]?.payload).toEqual(shared.valid.records[0]?.payload);
  });
});

const scenarioLocal = {
  id: '5c1add0d-8a7f-4b6c-8d3e-2f1a0b9c8d7e',
  name: '14 Ekim fiyatları',
  updatedAt: '2026-10-01T10:00:00.000Z',
  payload: { whole: { buyPrice: '60,00' } },
};
const recordLocal = {
  id: '4b0fcc9c-7f6e-4a5b-9c2d-1e0f9a8b7c6d',
  date: '2026-12-01',
  shift: 'Akşam',
  createdAt: '2026-12-01T18:00:00.000Z',
  summary: { inputKg: '500' },
  payload: { typed: { note: 'yerel' } },
} as const;
const local: BackedUpData = {
  values: {
    'standards.working': { values: { whole: { buyPrice: '70,00' } } },
    'standards.saved': { values: { whole: { buyPrice: '69,00' } } },
  },
  scenarios: [scenarioLocal],
  records: [recordLocal],
};

describe('restoring a backup over what is kept', () => {
  const backup = readBackup(validText);

  it('merge adds what is new, renames a clashing scenario and keeps the product values', () => {
    const { data, outcome } = restoredData(local, backup, 'merge');
    expect(data.values).toBe(local.values);
    expect(data.records.map((record) => record.id)).toEqual([
      recordLocal.id,
      ...shared.valid.records.map((record) => record.id),
    ]);
    expect(data.scenarios.map((scenario) => scenario.name)).toEqual([
      '14 Ekim fiyatları',
      '14 Ekim fiyatları (yedek)',
    ]);
    expect(outcome).toMatchObject({ recordsAdded: 2, scenariosAdded: 1, scenariosRenamed: 1 });
  });

  it('merge of a file whose records and scenarios all exist adds nothing and changes no value', () => {
    const once = restoredData(local, backup, 'merge').data;
    const { data, outcome } = restoredData(once, backup, 'merge');
    expect(data).toEqual(once);
    expect(outcome).toMatchObject({
      recordsAdded: 0,
      recordsSkipped: 2,
      scenariosAdded: 0,
      scenariosSkipped: 1,
    });
  });

  it('replace makes values, scenarios and records exactly the backup, and round-trips', () => {
    const { data, outcome } = restoredData(local, backup, 'replace');
    expect(data.values).toEqual(backup.values);
    expect(data.values['standards.saved']).toBeUndefined();
    expect(data.scenarios).toEqual(backup.scenarios);
    expect(data.records.map((record) => record.id).sort()).toEqual(
      backup.records.map((record) => record.id).sort(),
    );
    expect(outcome).toMatchObject({ recordsAdded: 2, scenariosAdded: 1, scenariosRenamed: 0 });

    const written = backupDocument(data, '1.0.0', backup.createdAt);
    const again = restoredData(
      { values: {}, scenarios: [], records: [] },
      readBackup(written),
      'replace',
    );
    expect(backupDocument(again.data, '1.0.0', backup.createdAt)).toBe(written);
  });
});

describe('scenario names in a merge', () => {
  it.each([
    [[], ['Ekim'], ['Ekim']],
    [['Ekim'], ['Ekim', 'Kasım'], ['Ekim (yedek)', 'Kasım']],
    [['Ekim', 'Ekim (yedek)'], ['Ekim'], ['Ekim (yedek 2)']],
    [['ş'.repeat(60)], ['ş'.repeat(60)], [`${'ş'.repeat(52)} (yedek)`]],
    [[`${'a'.repeat(51)} bbbbbbbb`], [`${'a'.repeat(51)} bbbbbbbb`], [`${'a'.repeat(51)} (yedek)`]],
  ])('taken %j, incoming %j', (taken, incoming, expected) => {
    expect(mergedScenarioNames(taken, incoming)).toEqual(expected);
  });
});
