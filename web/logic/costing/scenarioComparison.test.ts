import { describe, expect, it } from 'vitest';
import { initialCostingStandards } from '../plant/initialStandards';
import { comparisonTable } from './scenarioComparison';
import type { CostingStandards } from '../plant/standards';

function changed(change: (values: CostingStandards) => void): CostingStandards {
  const values = initialCostingStandards();
  change(values);
  return values;
}

/** label → the cells of that row, as "text (difference, better|worse)". */
function rowsOf(table: ReturnType<typeof comparisonTable>, group: number) {
  return Object.fromEntries(
    (table.groups[group]?.rows ?? []).map((row) => [
      row.label,
      row.cells.map((cell) =>
        cell.difference === null
          ? cell.text
          : `${cell.text} (${cell.difference}, ${cell.better === true ? 'better' : 'worse'})`,
      ),
    ]),
  );
}

describe('calculations side by side', () => {
  const table = comparisonTable([
    { name: 'Başlangıç', values: initialCostingStandards() },
    {
      name: 'Pahalı piliç',
      values: changed((values) => {
        values.whole.buyPrice = '108,00';
      }),
    },
    {
      name: 'Okunamayan',
      values: changed((values) => {
        values.whole.weight = 'iki';
        values.backless.salePrices.skinOn = '200,00';
      }),
    },
  ]);

  it('shows each figure and its difference to the first, judged by which side is better', () => {
    expect(table.names).toEqual(['Başlangıç', 'Pahalı piliç', 'Okunamayan']);
    const whole = rowsOf(table, 0);
    // 1,845 kg × 5 TL more: a dearer purchase is the worse side, and so is the smaller profit.
    expect(whole['Alış']?.slice(0, 2)).toEqual(['190,04 TL', '199,26 TL (+9,23 TL, worse)']);
    expect(whole['İşçilik sonrası kâr']?.slice(0, 2)).toEqual([
      '45,97 TL',
      '36,74 TL (-9,23 TL, worse)',
    ]);
    // The break-even price does not depend on the purchase price: no difference.
    expect(whole['Başabaş alış fiyatı · bir piliç için']?.slice(0, 2)).toEqual([
      '127,91 TL/kg',
      '127,91 TL/kg',
    ]);
    // Margins differ in points.
    expect(whole['Net kâr marjı']?.[1]).toMatch(/ \(-3,76 puan, worse\)$/);
  });

  it('shows "—" where a calculation cannot form a figure, and no difference there', () => {
    expect(rowsOf(table, 0)['Satış']?.[2]).toBe('—');
    // The monthly plan needs the whole chicken page too.
    expect(rowsOf(table, 2)['Gider sonrası faaliyet kârı']?.[2]).toBe('—');
    // The backless page still reads: 185 → 200 TL for 898,7 g sold.
    expect(rowsOf(table, 1)['Satış']?.[2]).toBe('180,75 TL (+13,48 TL, better)');
  });
});
