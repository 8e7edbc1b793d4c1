import Big from 'big.js';
import type { OperationInput } from './monthlyOperation.calc';
import type { OperationStandards } from './standards';
import { operationIds } from './monthlyOperation.ids';
import { fieldReader, type UnreadableField } from './fieldReader';

export function initialOperationStandards(): OperationStandards {
  return {
    wholeTarget: '23356,65',
    backlessTarget: '26155,96',
    electricity: '18000',
    supplies: '20000',
    salaryEnabled: true,
    salaries: '35000',
    pieceEnabled: true,
    pieceWorkers: '3',
    pieceRate: '5',
    extras: [],
  };
}

/** Per-kilogram prices the two costing pages offer; null where a page cannot give one now. */
export interface PerKgPrices {
  wholePurchasePerKg: Big | null;
  wholeSalesPerKg: Big | null;
  backlessPurchasePerKg: Big | null;
  backlessSalesPerKg: Big | null;
}

export interface OperationReadResult {
  input: OperationInput | null;
  unreadable: UnreadableField[];
}

/** Reads this page's standards; `input` is null while any of them cannot be read. */
export function readOperationInput(
  standards: OperationStandards,
  prices: PerKgPrices,
): OperationReadResult {
  const { read, unreadable } = fieldReader();
  const workersText = standards.pieceWorkers.trim();
  const workersValid = /^\d{0,4}$/.test(workersText);
  if (!workersValid) {
    unreadable.push({ key: operationIds.pieceWorkers, name: 'Kilo başı çalışan sayısı' });
  }
  const input: OperationInput = {
    wholeTargetKg: read(standards.wholeTarget, operationIds.wholeTarget, 'Aylık iri piliç hedefi'),
    backlessTargetKg: read(
      standards.backlessTarget,
      operationIds.backlessTarget,
      'Aylık sırtsız göğüs hedefi',
    ),
    electricity: read(standards.electricity, operationIds.electricity, 'Elektrik'),
    supplies: read(standards.supplies, operationIds.supplies, 'Sarf malzeme'),
    salaryEnabled: standards.salaryEnabled,
    salaries: read(standards.salaries, operationIds.salaries, 'Toplam aylık maaş gideri'),
    pieceEnabled: standards.pieceEnabled,
    pieceWorkers: workersValid && workersText !== '' ? Number(workersText) : 0,
    pieceRate: read(standards.pieceRate, operationIds.pieceRate, 'Çalışan başına ücret'),
    extras: standards.extras.map((extra, index) => ({
      id: extra.id,
      name: extra.name.trim() === '' ? `Ek gider ${index + 1}` : extra.name.trim(),
      amount: read(
        extra.amount,
        `extra:${extra.id}`,
        `${extra.name.trim() || `Ek gider ${index + 1}`} tutarı`,
      ),
    })),
    wholePurchasePerKg: prices.wholePurchasePerKg ?? new Big(0),
    wholeSalesPerKg: prices.wholePurchasePerKg === null ? null : prices.wholeSalesPerKg,
    backlessPurchasePerKg: prices.backlessPurchasePerKg ?? new Big(0),
    backlessSalesPerKg: prices.backlessPurchasePerKg === null ? null : prices.backlessSalesPerKg,
  };
  return { input: unreadable.length > 0 ? null : input, unreadable };
}
