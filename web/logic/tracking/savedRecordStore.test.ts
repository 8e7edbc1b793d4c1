import { describe, expect, it } from 'vitest';
import { memoryKeptValues } from '../keptValues';
import { isIsoDate, localRecordStore, type NewRecord } from './savedRecordStore';

const first = '3f2b8c1e-5d4a-4b6e-9f1a-2c3d4e5f6a7b';
const second = '9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d';
const third = '00000000-1111-4222-8333-444455556666';

// A clock that moves one millisecond per save, so saving order shows in the times.
function ticking(): () => Date {
  let ms = Date.UTC(2026, 10, 11, 8);
  return () => new Date(ms++);
}

function record(id: string, date: string, n: number): NewRecord<{ n: number }, { n: number }> {
  return { id, date, shift: 'Gündüz', summary: { n }, payload: { n } };
}

describe('records kept without the host', () => {
  it('round-trips a record and refuses a second one with the same id', async () => {
    const records = localRecordStore(memoryKeptValues(), ticking());
    const payload = { amounts: { 'Kalçalı But': '284,5' }, result: { sales: '4862000.00' } };
    const summary = { inputKg: '1000' };
    const saved = await records.save({
      id: first,
      date: '2026-11-11',
      shift: 'Akşam',
      summary,
      payload,
    });
    expect(saved).toEqual({
      id: first,
      date: '2026-11-11',
      shift: 'Akşam',
      summary,
      payload,
      createdAt: '2026-11-11T08:00:00.000Z',
    });
    expect(await records.get(first)).toEqual(saved);
    expect(await records.get(second)).toBeNull();
    await expect(records.save(record(first, '2026-11-12', 1))).rejects.toThrow(
      'Kayıt saklanamadı: bu kimlikle bir kayıt zaten var',
    );
    expect((await records.get(first))?.date).toBe('2026-11-11');
  });

  it('lists an inclusive range by date, then by saving order, without payloads', async () => {
    const records = localRecordStore(memoryKeptValues(), ticking());
    await Promise.all([
      records.save(record(second, '2026-11-12', 2)),
      records.save(record(first, '2026-11-11', 1)),
      records.save(record(third, '2025-11-12', 3)),
    ]);
    const numbers = async (from: string, to: string): Promise<number[]> =>
      (await records.list(from, to)).map((kept) => (kept.summary as { n: number }).n);
    expect((await records.list('2026-11-11', '2026-11-11'))[0]).not.toHaveProperty('payload');
    expect(await records.years()).toEqual([2025, 2026]);
    expect(await numbers('2025-11-01', '2026-11-30')).toEqual([3, 1, 2]);
    expect(await numbers('2026-11-12', '2026-11-12')).toEqual([2]);
    expect(await numbers('2026-11-13', '2026-12-31')).toEqual([]);
    await expect(records.list('2026-11-30', '2026-11-01')).rejects.toThrow(
      'Bitiş tarihi ("to") başlangıçtan ("from") önce olamaz',
    );
  });

  it('lists a record it cannot compute with, marked with the reason, as the host does', async () => {
    const records = localRecordStore(memoryKeptValues(), ticking());
    await records.save(record(first, '2026-11-11', 1));
    const [listed] = await records.list('2026-11-11', '2026-11-11');
    expect(listed).toMatchObject({ id: first, summary: { n: 1 } });
    expect(listed?.unreadable).toBe('özetteki "inputKg" eksik');
    const [november] = (await records.monthTotals(2026)).slice(10);
    expect([november?.shifts, november?.unreadable]).toEqual([
      0,
      [{ id: first, date: '2026-11-11', shift: 'Gündüz', reason: 'özetteki "inputKg" eksik' }],
    ]);
  });

  it('adds purchase corrections to the payload, replaces the summary and removes once', async () => {
    const records = localRecordStore(memoryKeptValues(), ticking());
    await records.save(record(first, '2026-11-11', 1));
    await records.correctPurchase(first, { purchase: '90' }, { n: 2 });
    const corrected = await records.correctPurchase(first, { purchase: '95' }, { n: 3 });
    expect(corrected).toMatchObject({ id: first, date: '2026-11-11', shift: 'Gündüz' });
    expect(corrected.summary).toEqual({ n: 3 });
    expect(corrected.payload).toEqual({
      n: 1,
      corrections: [{ purchase: '90' }, { purchase: '95' }],
    });
    expect(await records.remove(first)).toBe(true);
    expect(await records.remove(first)).toBe(false);
    await expect(records.correctPurchase(first, {}, {})).rejects.toThrow(
      'Kayıt bulunamadı; silinmiş olabilir',
    );
  });

  it.each([
    [{ ...record(first, '2026-11-11', 1), id: 'kayıt-1' }, 'Kayıt kimliği ("id") bir UUID olmalı'],
    [record(first, '2026-02-29', 1), 'Tarih ("date") yyyy-aa-gg biçiminde gerçek bir gün olmalı'],
    [record(first, '11.11.2026', 1), 'Tarih ("date") yyyy-aa-gg biçiminde gerçek bir gün olmalı'],
    [
      { ...record(first, '2026-11-11', 1), shift: 'Sabah' as never },
      'Vardiya ("shift") Gündüz, Akşam, Gece veya Diğer olmalı',
    ],
  ])('refuses %o and keeps nothing', async (bad, message) => {
    const records = localRecordStore(memoryKeptValues(), ticking());
    await expect(records.save(bad)).rejects.toThrow(message);
    expect(await records.list('0001-01-01', '9999-12-31')).toEqual([]);
  });

  it.each([
    ['2024-02-29', true],
    ['2000-02-29', true],
    ['1900-02-29', false],
    ['2025-04-31', false],
    ['2025-13-01', false],
    ['2025-1-01', false],
  ])('%s is a real day: %s', (text, valid) => {
    expect(isIsoDate(text)).toBe(valid);
  });
});
