/**
 * A shift saved from the daily entry: what it holds, how its result is computed from the standards
 * of that moment, and how its purchase price is corrected later. Pure: no DOM, no storage.
 *
 * The day's finance, method 1:
 * - purchase = large chicken kg × whole chicken purchase TL/kg + backless kg × backless TL/kg;
 * - sales = the same kilograms × the sales per kg the costing pages give for one bird and one
 *   piece (the expected yield sold at the set prices, not the weighed products);
 * - expense = input kg × the month's operating expense ÷ the monthly target kg (labour included),
 *   labour = input kg × the month's labour ÷ the monthly target kg;
 * - profit = sales − purchase − expense.
 * Amounts are kept as exact decimal texts; the pages round only to show them.
 *
 * Method 2 computes the same and keeps how good each figure is as a tone word (`Tone`); method 1
 * kept the page's colour names there. Method 1 records are read as method 2 ones
 * (`readSavedShift`) and stay stored as they are.
 */
import Big from 'big.js';
import { backlessModes } from '../plant/catalogue';
import { recordStandards, expectedOutputsFor } from '../plant/recordStandards';
import type { CostingStandards } from '../plant/standards';
import { formatNumber, parseDecimalExact } from '../formats';
import {
  expectedProductList,
  judgeDay,
  readInputWeights,
  type ComparisonRow,
  type DayJudgement,
} from './dailyEntry.calc';
import { shifts, type Shift } from '../host/commands';
import type {
  DayEntry,
  PurchaseCorrection,
  SavedRow,
  SavedShift,
  ShiftFinance,
  ShiftResult,
  ShiftSummary,
  TonedText,
} from './savedShiftModel';
import { isTone, toneOfStatus } from './tone';
import { savedShiftGap } from './yieldGap';

/** Later versions compute new records differently and keep this number on the old ones. */
export const calculationMethod = 2;

export type * from './savedShiftModel';

export type BuildOutcome =
  | {
      readonly ok: true;
      readonly shift: Shift;
      readonly payload: SavedShift;
      readonly summary: ShiftSummary;
      /** The product record lacks amounts: the shift is saved without a score. */
      readonly incomplete: boolean;
    }
  | { readonly ok: false; readonly message: string };

const refuse = (message: string): BuildOutcome => ({ ok: false, message });

/** Checks a day and computes what its record holds; a refusal says what to change, in Turkish. */
/** Whether `text` names a real calendar day as yyyy-mm-dd. */
export function isIsoDate(text: string): boolean {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (match === null) return false;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  const date = new Date(0);
  date.setUTCFullYear(year, month, 0);
  return day <= date.getUTCDate();
}

export function buildSavedShift(
  entry: DayEntry,
  standards: CostingStandards,
  standardsSource: 'saved' | 'initial',
  programVersion: string,
): BuildOutcome {
  if (!isIsoDate(entry.date)) {
    return refuse(
      'Çalışma tarihi okunamadı. Tarihi gg.aa.yyyy biçiminde yazın veya takvimden seçin.',
    );
  }
  if (!(shifts as readonly string[]).includes(entry.shift)) {
    return refuse('Vardiya okunamadı. Gündüz, Akşam, Gece veya Diğer vardiyasını seçin.');
  }
  const weights = readInputWeights(entry.wholeText, entry.backlessText);
  const wholeKg = parseDecimalExact(entry.wholeText);
  const backlessKg = parseDecimalExact(entry.backlessText);
  if (weights === null || wholeKg === null || backlessKg === null) {
    return refuse(
      'İri piliç veya sırtsız göğüs girişi okunamadı. Kilogramı sıfır veya pozitif bir sayı olarak yazın. Örnek: 500 veya 500,5.',
    );
  }
  const inputKg = wholeKg.plus(backlessKg);
  if (inputKg.eq(0)) {
    return refuse(
      'Kaydedilecek giriş yok. İri piliç veya sırtsız göğüs girişini kilogram olarak yazın.',
    );
  }

  const list = expectedProductList(
    expectedOutputsFor(standards, weights.wholeKg, weights.backlessKg),
  );
  const judgement = judgeDay(list, entry.amounts, weights.wholeKg + weights.backlessKg);
  const invalid = judgement.rows.filter((row) => row.invalid).map((row) => row.label);
  if (invalid.length > 0) {
    return refuse(
      `Geçersiz ürün miktarı: ${invalid.join(', ')}. Kilogramı sıfır veya pozitif bir sayı olarak yazın.`,
    );
  }

  const taken = recordStandards(standards);
  const {
    recipe,
    backlessMode: mode,
    wholePurchasePerKg,
    wholeSalesPerKg,
    backlessPurchasePerKg,
    backlessSalesPerKg,
    totalTargetKg,
    monthlyExpenses,
    monthlyLabor,
    loadPerKg,
    laborPerKg,
  } = taken;
  if (
    recipe === null ||
    mode === null ||
    wholePurchasePerKg === null ||
    wholeSalesPerKg === null ||
    backlessPurchasePerKg === null ||
    backlessSalesPerKg === null ||
    totalTargetKg === null ||
    monthlyExpenses === null ||
    monthlyLabor === null ||
    loadPerKg === null ||
    laborPerKg === null
  ) {
    const missing = [
      recipe === null ? 'bütün piliç reçetesi' : null,
      mode === null ? 'sırtsız göğüs verimi' : null,
      wholePurchasePerKg === null || wholeSalesPerKg === null
        ? 'bütün piliç alış ve satış fiyatları'
        : null,
      backlessPurchasePerKg === null || backlessSalesPerKg === null
        ? 'sırtsız göğüs alış ve satış fiyatları'
        : null,
      totalTargetKg === null || loadPerKg === null || laborPerKg === null
        ? 'aylık hedef kilogram ve giderler'
        : null,
    ].filter((name): name is string => name !== null);
    return refuse(
      `Kayıtlı standartlarla bu günün sonucu hesaplanamıyor (${missing.join(', ')}). Değerleri düzeltip Standartları Kaydet'e basın.`,
    );
  }

  const purchase = wholeKg.times(wholePurchasePerKg).plus(backlessKg.times(backlessPurchasePerKg));
  const revenue = wholeKg.times(wholeSalesPerKg).plus(backlessKg.times(backlessSalesPerKg));
  const expense = inputKg.times(loadPerKg);
  const labor = inputKg.times(laborPerKg);
  const profit = revenue.minus(purchase).minus(expense);
  const typedAmounts: Record<string, string> = {};
  for (const [label, text] of Object.entries(entry.amounts)) {
    if (text.trim() !== '') typedAmounts[label] = text;
  }

  const result: ShiftResult = {
    scenarioKey: taken.scenarioKey,
    backlessMode: mode.value,
    backlessYieldPercent: mode.ratio,
    laborOption: taken.laborOption,
    wholeKg: wholeKg.toString(),
    backlessKg: backlessKg.toString(),
    inputKg: inputKg.toString(),
    expectedTotal: judgement.expectedTotal ?? 0,
    enteredOutput: judgement.enteredOutput,
    ...tonedJudgement(judgement),
    score: judgement.score,
    prices: {
      wholePurchasePerKg: wholePurchasePerKg.toString(),
      wholeSalesPerKg: wholeSalesPerKg.toString(),
      backlessPurchasePerKg: backlessPurchasePerKg.toString(),
      backlessSalesPerKg: backlessSalesPerKg.toString(),
    },
    month: {
      expenses: monthlyExpenses.toString(),
      labor: monthlyLabor.toString(),
      targetKg: totalTargetKg.toString(),
      loadPerKg: loadPerKg.toString(),
      laborPerKg: laborPerKg.toString(),
    },
    purchase: purchase.toString(),
    revenue: revenue.toString(),
    labor: labor.toString(),
    expense: expense.toString(),
    profit: profit.toString(),
  };
  const payload: SavedShift = {
    method: calculationMethod,
    programVersion,
    customer: entry.customer.trim(),
    crew: entry.crew.trim(),
    note: entry.note.trim(),
    typed: { wholeKg: entry.wholeText, backlessKg: entry.backlessText, amounts: typedAmounts },
    standards: structuredClone(standards),
    standardsSource,
    result,
  };
  return {
    ok: true,
    shift: entry.shift as Shift,
    payload,
    summary: shiftSummary(payload),
    incomplete: judgement.score === null,
  };
}

// The page shows what a record keeps with its own colours; the record keeps what it means.
interface Coloured {
  readonly text: string;
  readonly className?: unknown;
  readonly tone?: unknown;
}

function toned<T extends Coloured>(item: T): Omit<T, 'className' | 'tone'> & TonedText {
  const { className, tone, ...rest } = item;
  // A tone word is kept as it is; a colour name (method 1) is read as its tone.
  return { ...rest, tone: isTone(tone) ? tone : toneOfStatus(className) };
}

function tonedRow(row: ComparisonRow | SavedRow): SavedRow {
  return {
    ...row,
    chip: toned(row.chip),
    verdict: row.verdict === null ? null : toned(row.verdict),
  };
}

type TonedParts = Pick<ShiftResult, 'rows' | 'balance' | 'overall' | 'assessment'>;

function tonedJudgement(
  judgement: Pick<DayJudgement, 'rows' | 'balance' | 'overall' | 'assessment'> | TonedParts,
): TonedParts {
  return {
    rows: judgement.rows.map(tonedRow),
    balance: judgement.balance === null ? null : toned(judgement.balance),
    overall: toned(judgement.overall),
    assessment: judgement.assessment.map(toned),
  };
}

/**
 * A saved shift as this version reads it: a method 1 record's colour names become tone words,
 * everything else stays as stored. The stored record itself is never rewritten.
 */
export function readSavedShift(shift: SavedShift): SavedShift {
  if (shift.method !== 1) return shift;
  return { ...shift, result: { ...shift.result, ...tonedJudgement(shift.result) } };
}

/** The purchase and profit in force: the last correction's, else those computed at saving. */
export function currentFinance(shift: SavedShift): ShiftFinance {
  const last = shift.corrections?.at(-1);
  const { purchase, revenue, labor, expense, profit } = shift.result;
  return last === undefined
    ? { purchase, revenue, labor, expense, profit }
    : { purchase: last.purchase, revenue, labor, expense, profit: last.profit };
}

/** The purchase prices in force, TL/kg. */
export function currentPurchasePrices(shift: SavedShift): { whole: string; backless: string } {
  const last = shift.corrections?.at(-1);
  return last === undefined
    ? {
        whole: shift.result.prices.wholePurchasePerKg,
        backless: shift.result.prices.backlessPurchasePerKg,
      }
    : { whole: last.wholePurchasePerKg, backless: last.backlessPurchasePerKg };
}

export function shiftSummary(shift: SavedShift): ShiftSummary {
  return {
    method: shift.method,
    inputKg: shift.result.inputKg,
    wholeKg: shift.result.wholeKg,
    backlessKg: shift.result.backlessKg,
    score: shift.result.score,
    customer: shift.customer,
    crew: shift.crew,
    corrected: (shift.corrections?.length ?? 0) > 0,
    ...currentFinance(shift),
    yieldGap: savedShiftGap(shift).total?.toFixed() ?? null,
    yieldGapExact: true,
  };
}

export type CorrectionOutcome =
  | {
      readonly ok: true;
      readonly correction: PurchaseCorrection;
      /** New purchase − previous purchase; the profit moves by the opposite amount. */
      readonly purchaseChange: string;
      readonly profitChange: string;
    }
  | { readonly ok: false; readonly message: string; readonly unchanged: boolean };

/** Reads the two typed prices and computes the corrected purchase and profit of a shift. */
export function correctPurchase(
  shift: SavedShift,
  wholeText: string,
  backlessText: string,
  at: Date,
): CorrectionOutcome {
  const whole = wholeText.trim() === '' ? null : parseDecimalExact(wholeText);
  const backless = backlessText.trim() === '' ? null : parseDecimalExact(backlessText);
  const unreadable = [
    whole === null ? 'bütün piliç' : null,
    backless === null ? 'sırtsız göğüs' : null,
  ].filter((name): name is string => name !== null);
  if (whole === null || backless === null) {
    return {
      ok: false,
      message: `Alış fiyatı okunamadı (${unreadable.join(', ')}). Fiyatı TL/kg olarak sıfır veya pozitif bir sayıyla yazın. Örnek: 92,35.`,
      unchanged: false,
    };
  }
  const prices = currentPurchasePrices(shift);
  if (whole.eq(new Big(prices.whole)) && backless.eq(new Big(prices.backless))) {
    return {
      ok: false,
      message: 'Fiyatlar kayıttakiyle aynı; düzeltilecek bir değişiklik yok.',
      unchanged: true,
    };
  }
  const before = currentFinance(shift);
  const purchase = new Big(shift.result.wholeKg)
    .times(whole)
    .plus(new Big(shift.result.backlessKg).times(backless));
  const profit = new Big(before.revenue).minus(purchase).minus(before.expense);
  const purchaseChange = purchase.minus(before.purchase);
  return {
    ok: true,
    correction: {
      at: at.toISOString(),
      wholePurchasePerKg: whole.toString(),
      backlessPurchasePerKg: backless.toString(),
      previousPurchase: before.purchase,
      purchase: purchase.toString(),
      profit: profit.toString(),
    },
    purchaseChange: purchaseChange.toString(),
    profitChange: purchaseChange.times(-1).toString(),
  };
}

/** A shift with one more correction, as storage will keep it. */
export function withCorrection(shift: SavedShift, correction: PurchaseCorrection): SavedShift {
  return { ...shift, corrections: [...(shift.corrections ?? []), correction] };
}

/** The backless mode's label as the costing page names it. */
export function backlessModeLabel(mode: string): string {
  return backlessModes.find((candidate) => candidate.value === mode)?.label ?? mode;
}

/** A price per kilogram as "92,35 TL/kg". */
export function pricePerKgText(value: string): string {
  return `${formatNumber(new Big(value), 2)} TL/kg`;
}
