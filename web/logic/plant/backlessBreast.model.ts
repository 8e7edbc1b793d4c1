import Big from 'big.js';
import { parseDecimalExact } from '../formats';
import { backlessMode, type BacklessMode } from './catalogue';
import { computeBackless, type BacklessInput } from './backlessBreast.calc';
import type { BacklessStandards } from './standards';
import { backlessIds } from './backlessBreast.ids';
import { fieldReader, type UnreadableField } from './fieldReader';

export function initialBacklessStandards(): BacklessStandards {
  return {
    buyPrice: '136,00',
    weight: '1,000',
    mode: 'skinOn',
    fireRates: { skinOn: '10,13', skinless: '17,09' },
    salePrices: { skinOn: '185,00', skinless: '215,00' },
    bonePrice: '10,00',
    laborPerKg: '5,00',
  };
}

export interface BacklessReadResult {
  input: BacklessInput | null;
  unreadable: UnreadableField[];
}

/** Reads the standards for `pieces` pieces; `input` is null while any field cannot be read. */
export function readBacklessInput(
  standards: BacklessStandards,
  pieces: number,
): BacklessReadResult {
  const { read, unreadable } = fieldReader();
  const mode = standards.mode;
  const input: BacklessInput = {
    buyPrice: read(standards.buyPrice, backlessIds.buyPrice, 'Alış fiyatı'),
    weightKg: read(standards.weight, backlessIds.weight, 'Ortalama ağırlık'),
    pieces,
    lossPercent: read(standards.fireRates[mode], backlessIds.lossRate, 'Fire oranı'),
    salePrice: read(standards.salePrices[mode], backlessIds.salePrice, 'Satış fiyatı'),
    bonePrice: read(standards.bonePrice, backlessIds.bonePrice, 'Kemik satış fiyatı'),
    laborPerKg: read(standards.laborPerKg, backlessIds.laborPerKg, 'İşçilik birim fiyatı'),
  };
  return { input: unreadable.length > 0 ? null : input, unreadable };
}

/**
 * The current sale form with its yield as the page holds it: 100 − the typed loss rate.
 * Null while the loss rate cannot be read or lies outside 0–100.
 */
export function currentBacklessMode(standards: BacklessStandards): BacklessMode | null {
  const mode = backlessMode(standards.mode);
  const loss = parseDecimalExact(standards.fireRates[standards.mode]);
  if (mode === null || loss === null || loss.gt(100)) return null;
  return { ...mode, ratio: new Big(100).minus(loss).toNumber() };
}

/** Purchase and sales per kilogram of backless input in the current form, for one piece. */
export function backlessPrices(standards: BacklessStandards): {
  purchasePerKg: Big | null;
  salesPerKg: Big | null;
} {
  const { input } = readBacklessInput(standards, 1);
  if (input === null) return { purchasePerKg: null, salesPerKg: null };
  const figures = computeBackless(input);
  if (figures.problems.some((problem) => problem !== 'weightTooHigh')) {
    return { purchasePerKg: null, salesPerKg: null };
  }
  return { purchasePerKg: figures.purchasePerKg, salesPerKg: figures.salesPerKg };
}
