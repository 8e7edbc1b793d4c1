import { describe, expect, it } from 'vitest';
import { initialCostingStandards } from './initialStandards';
import { expectedOutputsFor, recordStandards } from './recordStandards';

const grams = (kg: number): string => kg.toFixed(3);

describe('what a record takes from the standards', () => {
  it('gives the initial recipe, yields, prices and monthly load', () => {
    const taken = recordStandards(initialCostingStandards());
    expect(taken.scenarioKey).toBe('whole|whole|whole|skinless');
    expect(taken.recipe?.map((entry) => entry.label)).toEqual([
      'Kalçalı But',
      'Uçlu Kanat',
      'Çorbalık',
      'Kemiksiz Derisiz Göğüs',
      'Kemik',
    ]);
    expect(taken.backlessMode).toMatchObject({ value: 'skinOn', ratio: 89.87 });
    expect(taken.wholeSalesPerKg?.toFixed(10)).toBe('132.9132791328');
    expect(taken.backlessSalesPerKg?.toString()).toBe('167.2725');
    expect(taken.totalTargetKg?.toString()).toBe('49512.61');
    expect(taken.monthlyExpenses?.toString()).toBe('258672.2875');
    expect(taken.loadPerKg?.toFixed(2)).toBe('5.22');
  });

  it('follows the backless loss rate and form into the expected outputs', () => {
    const standards = initialCostingStandards();
    standards.backless.mode = 'skinless';
    standards.backless.fireRates.skinless = '20';
    const outputs = expectedOutputsFor(standards, 700, 300);
    expect(outputs.map((output) => [output.label, grams(output.kg)])).toEqual([
      ['Kalçalı But', '284.553'],
      ['Uçlu Kanat', '66.396'],
      ['Çorbalık', '47.425'],
      ['Kemiksiz Derisiz Göğüs', '488.509'],
      ['Kemik', '113.117'],
    ]);
  });

  it('gives nothing it cannot read', () => {
    const standards = initialCostingStandards();
    standards.backless.fireRates.skinOn = 'abc';
    standards.operation.electricity = '1.000,5';
    const taken = recordStandards(standards);
    expect(taken.backlessMode).toBeNull();
    expect(taken.backlessSalesPerKg).toBeNull();
    expect(taken.loadPerKg).toBeNull();
    expect(expectedOutputsFor(standards, 700, 300)).toEqual([]);
  });
});
