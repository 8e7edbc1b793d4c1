import { describe, expect, it } from 'vitest';
import { initialCostingStandards } from '../plant/initialStandards';
import {
  buildSavedShift,
  correctPurchase,
  readSavedShift,
  shiftSummary,
  withCorrection,
  type SavedShift,
} from './savedShift';
import shared from '../../../host/tests/data/saved_shift.json';
import methodOne from '../../../host/tests/data/saved_shift_method1.json';

// The host checks every record it keeps against its own copy of a saved shift: that copy must
// stay the shape the page saves, or the host would be tested on records no page writes.

/** Each value's kind, down to the leaves; a list by the kinds its items take. */
function shape(value: unknown): unknown {
  if (value === null) return 'null';
  if (Array.isArray(value)) {
    return [...new Set(value.map((item) => JSON.stringify(shape(item))))].sort();
  }
  if (typeof value === 'object') {
    return Object.fromEntries(
      Object.entries(value)
        .sort(([a], [b]) => (a < b ? -1 : 1))
        .map(([key, item]) => [key, shape(item)]),
    );
  }
  return typeof value;
}

describe("the host's saved shift", () => {
  it('has the shape of a shift the page saves and corrects', () => {
    const { date, shift, summary, payload } = shared.record;
    const built = buildSavedShift(
      {
        date,
        shift,
        customer: payload.customer,
        crew: payload.crew,
        note: payload.note,
        wholeText: payload.typed.wholeKg,
        backlessText: payload.typed.backlessKg,
        amounts: payload.typed.amounts,
      },
      initialCostingStandards(),
      'saved',
      payload.programVersion,
    );
    if (!built.ok) throw new Error(built.message);
    const correction = payload.corrections[0];
    const corrected = correctPurchase(
      built.payload,
      correction?.wholePurchasePerKg ?? '',
      correction?.backlessPurchasePerKg ?? '',
      new Date(correction?.at ?? ''),
    );
    if (!corrected.ok) throw new Error(corrected.message);
    const saved = withCorrection(built.payload, corrected.correction);
    // The standards are one object to the host; their own layout is the costing pages' concern.
    const { standards, ...rest } = saved;
    const { standards: keptStandards, ...keptRest } = payload;
    expect(typeof standards).toBe(typeof keptStandards);
    expect(shape(keptRest)).toEqual(shape(rest));
    expect(shape(summary)).toEqual(shape(shiftSummary(saved)));
  });

  it('reads a method 1 shift as this version keeps one: colour names become tone words', () => {
    const stored = methodOne.record.payload as unknown as SavedShift;
    const read = readSavedShift(stored);
    expect(read.result).toEqual(shared.record.payload.result);
    // Everything else, the method among it, stays what was stored.
    expect({ ...read, result: null }).toEqual({ ...stored, result: null });
    expect(read.result.rows[0]?.verdict).toEqual({
      text: 'Orta işçilik',
      tone: 'fair',
      deviationPercent: stored.result.rows[0]?.verdict?.deviationPercent,
    });
    // A shift of this version is read as it is.
    const current = shared.record.payload as unknown as SavedShift;
    expect(readSavedShift(current)).toBe(current);
  });
});
