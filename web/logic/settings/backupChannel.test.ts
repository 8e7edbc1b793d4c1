import { describe, expect, it } from 'vitest';
import shared from '../../../host/tests/data/backup_files.json';
import { memoryKeptValues } from '../keptValues';
import { localChannel, maxBackupBytes } from './backupChannel';

const now = () => new Date('2026-12-14T08:30:15Z');
const localRecord = {
  id: '4b0fcc9c-7f6e-4a5b-9c2d-1e0f9a8b7c6d',
  date: '2026-12-01',
  shift: 'Akşam',
  createdAt: '2026-12-01T18:00:00.000Z',
  summary: {},
  payload: {},
};

async function seeded() {
  const store = memoryKeptValues();
  await store.put('standards.working', { values: { whole: { buyPrice: '70,00' } } });
  await store.put('standards.saved', { values: { whole: { buyPrice: '69,00' } } });
  await store.put('records.saved', [localRecord]);
  return store;
}

const file = (text: string, name = 'yedek.json') => new File([text], name);

describe('backups of a page without the host', () => {
  it('replace writes exactly the file into the kept values, once per preview', async () => {
    const store = await seeded();
    const channel = localChannel(store, now);
    const shown = await channel.inspect(file(JSON.stringify(shared.valid)));
    expect(shown).toMatchObject({ ...shared.validPreview, fileName: 'yedek.json' });

    const outcome = await channel.restore(shown.token, 'replace');
    expect(outcome).toMatchObject({ mode: 'replace', recordsAdded: 2, scenariosAdded: 1 });
    expect(await store.get('standards.working')).toEqual(shared.valid.values['standards.working']);
    expect(await store.get('standards.saved')).toBeNull();
    expect(await store.get('records.saved')).toEqual(shared.valid.records);
    await expect(channel.restore(shown.token, 'replace')).rejects.toThrow(
      'İncelenen yedek artık hazır değil; yedek dosyasını yeniden seçin',
    );
  });

  it('a bad file is refused before anything is kept', async () => {
    const store = await seeded();
    const channel = localChannel(store, now);
    const bytes = new Uint8Array([0x7b, 0x22, 0xff, 0x22, 0x7d]);
    await expect(channel.inspect(new File([bytes], 'bozuk.json'))).rejects.toThrow(
      'Yedek dosyası geçerli UTF-8 metin değil',
    );
    const huge = file('');
    Object.defineProperty(huge, 'size', { value: maxBackupBytes + 1 });
    await expect(channel.inspect(huge)).rejects.toThrow('Yedek dosyası çok büyük (en çok 200 MB)');
    await expect(channel.inspect(file('{}'))).rejects.toThrow(
      'Bu dosya bir Verimora PRO yedeği değil',
    );
    expect(await store.get('records.saved')).toEqual([localRecord]);
  });
});
