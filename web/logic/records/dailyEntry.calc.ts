/**
 * The daily entry page's arithmetic: the expected product list of a day, the comparison of the
 * entered amounts with it, and the day-end judgement.
 *
 * How a day is judged:
 * - Workmanship, for a compared product (expected > 0 and a valid entry; never "But Yağı"):
 *   d = (entered − expected) ÷ expected × 100, taken as −d for "Yemeklik" and "Kemik", where
 *   less is the good side. d ≥ 5 "Çok iyi işçilik" (100 points), 2,5 ≤ d < 5 "İyi işçilik" (90),
 *   −2,5 < d < 2,5 "Orta işçilik" (75), −5 < d ≤ −2,5 "Zayıf işçilik" (50), d ≤ −5 "Kötü
 *   işçilik" (25).
 * - The product record is complete when there is a list, no amount is invalid, every product
 *   expected above 0 kg has an entry, and at least one product is compared. Until then there is
 *   no score and "Genel Durum" is "Eksik veri".
 * - "Kayıt Farkı" is recorded output − total input, judged on the figures as shown (grams, and
 *   the share of the input to two decimals): `good` within 1 %, `warn` within 3 %, else `bad`.
 * - Score = 70 % × the mean of the product points + 30 % × the balance points, rounded to a
 *   whole number, halves up; balance points fall linearly from 100 at a 0 % gap to 0 at 10 %.
 * - "Genel Durum" is the shift's verdict (`shiftVerdict`), the same word every page gives it.
 * - Assessment: while incomplete, what is missing (awaited products, invalid amounts); once
 *   complete, the best and the weakest product, then the balance. Both remind of "Kemik / Fire"
 *   while it has no entry. Ties go to the first product in list order.
 */
import Big from 'big.js';
import { productGroups, type ProductGroupId } from '../plant/catalogue';
import type { ExpectedOutput } from '../plant/expectedOutputs';
import { formatNumber, parseDecimalInput } from '../formats';
import { shiftVerdict, type StatusClass } from './shiftVerdict';

/** One product the day may give, with what the current recipe expects of it. */
export interface ExpectedProduct {
  label: string;
  group: ProductGroupId;
  groupLabel: string;
  /** Expected kilograms, or null when the recipe and backless mode do not produce it. */
  expected: number | null;
}

/** Catalogue order (21 entries), then any output label the catalogue lacks (group 'breast', "Göğüs Grubu"). */
export function expectedProductList(outputs: readonly ExpectedOutput[]): ExpectedProduct[] {
  const amounts = new Map<string, number>();
  for (const { label, kg } of outputs) amounts.set(label, (amounts.get(label) ?? 0) + kg);

  const list: ExpectedProduct[] = [];
  for (const group of productGroups) {
    for (const label of group.products) {
      list.push({
        label,
        group: group.id,
        groupLabel: group.label,
        expected: amounts.get(label) ?? null,
      });
      amounts.delete(label);
    }
  }
  for (const [label, kg] of amounts) {
    list.push({ label, group: 'breast', groupLabel: 'Göğüs Grubu', expected: kg });
  }
  return list;
}

/** Reads the two input weights; null list when either cannot be read (empty reads as 0). */
export function readInputWeights(
  wholeText: string,
  backlessText: string,
): { wholeKg: number; backlessKg: number } | null {
  const wholeKg = parseDecimalInput(wholeText);
  const backlessKg = parseDecimalInput(backlessText);
  return Number.isNaN(wholeKg) || Number.isNaN(backlessKg) ? null : { wholeKg, backlessKg };
}

export type { StatusClass } from './shiftVerdict';

/** A workmanship verdict; `deviationPercent` is the plain (entered − expected) ÷ expected × 100. */
export interface Verdict {
  text: string;
  className: StatusClass;
  deviationPercent: number;
}

/** One line of the comparison table. */
export interface ComparisonRow {
  groupLabel: string;
  label: string;
  expected: number | null;
  /** The valid entered value, else null. */
  entered: number | null;
  invalid: boolean;
  /** entered − expected when both exist. */
  difference: number | null;
  chip: {
    text: 'Geçersiz miktar' | 'Girildi' | 'Karşılaştırma yok' | 'Giriş bekleniyor';
    className: 'missing' | 'neutral';
  };
  /** Workmanship, for compared products only. */
  verdict: Verdict | null;
}

/** Everything the comparison table and the day-end section show. */
export interface DayJudgement {
  rows: ComparisonRow[];
  /** null when there is no list. */
  totalInput: number | null;
  /** null when there is no list. */
  expectedTotal: number | null;
  /** Sum of the valid entered values of the rows. */
  enteredOutput: number;
  hasInvalid: boolean;
  noteLine: string;
  /** "Kayıt Farkı"; null shows "—". */
  balance: { kg: number; percent: number | null; text: string; className: StatusClass } | null;
  /** Whole number out of 100; null while the product record is incomplete. */
  score: number | null;
  /** "Genel Durum". */
  overall: { text: string; className: StatusClass };
  assessment: { text: string; className: StatusClass }[];
}

const invalidNote =
  'Geçersiz miktarları düzeltin. Kilogramı sıfır veya pozitif bir sayı olarak yazın.';
const otherProductsNote =
  'Diğer ürünlere girdiğiniz miktarlar çıkış toplamına eklenir; bu ürünler için beklenen miktar ve işçilik değerlendirmesi hesaplanmaz.';
const completeRecordItem = {
  text: 'Değerlendirme için üretilen ürünler ile Kemik / Fire miktarını eksiksiz girin.',
  className: 'missing',
} as const;
const boneReminderItem = {
  text: 'Kemik / Fire miktarını da kayda dahil edin; böylece giriş ve kayıtlı çıkış dengesi görülebilir.',
  className: 'warn',
} as const;

// Less than expected is the good side for these.
const reversedProducts: ReadonlySet<string> = new Set(['Yemeklik', 'Kemik']);
const unscoredProducts: ReadonlySet<string> = new Set(['But Yağı']);

interface Band {
  /** Lowest favourable deviation of the band; `inclusive` says whether the limit belongs to it. */
  readonly from: number;
  readonly inclusive: boolean;
  readonly text: string;
  readonly className: StatusClass;
  readonly points: number;
}

const poorBand: Band = {
  from: -Infinity,
  inclusive: false,
  text: 'Kötü işçilik',
  className: 'bad',
  points: 25,
};

// Highest first; the last band takes everything below.
const workmanshipBands: readonly Band[] = [
  { from: 5, inclusive: true, text: 'Çok iyi işçilik', className: 'good', points: 100 },
  { from: 2.5, inclusive: true, text: 'İyi işçilik', className: 'good-light', points: 90 },
  { from: -2.5, inclusive: false, text: 'Orta işçilik', className: 'warn', points: 75 },
  { from: -5, inclusive: false, text: 'Zayıf işçilik', className: 'bad-orange', points: 50 },
  poorBand,
];

/** The comparison and the day-end judgement; `list` null when an input weight cannot be read. */
export function judgeDay(
  list: ExpectedProduct[] | null,
  entered: Readonly<Record<string, string>>,
  totalInput: number | null,
): DayJudgement {
  if (list === null) {
    return {
      rows: [],
      totalInput: null,
      expectedTotal: null,
      enteredOutput: 0,
      hasInvalid: false,
      noteLine: otherProductsNote,
      balance: null,
      score: null,
      overall: overallOf(null),
      assessment: [
        completeRecordItem,
        {
          text: 'Giriş miktarlarını sıfır veya pozitif bir sayı olarak yazın.',
          className: 'missing',
        },
      ],
    };
  }

  const rows: ComparisonRow[] = [];
  const points: number[] = [];
  let output = new Big(0);
  let expectedTotal = 0;
  let anyEntered = false;
  for (const product of list) {
    expectedTotal += product.expected ?? 0;
    const text = entered[product.label] ?? '';
    if (product.expected === null && text.trim() === '') continue;
    const row = comparisonRow(product, text);
    rows.push(row);
    if (row.entered !== null) {
      anyEntered = true;
      output = output.plus(exact(row.entered));
    }
    if (row.verdict !== null) points.push(bandOf(row).points);
  }

  const hasInvalid = rows.some((row) => row.invalid);
  const enteredOutput = output.toNumber();
  const balance =
    anyEntered && totalInput !== null && Number.isFinite(totalInput)
      ? balanceOf(output, totalInput)
      : null;
  const awaited = rows.filter(
    (row) => row.expected !== null && row.expected > 0 && row.entered === null,
  );
  const gapPercent = balance?.percent ?? null;
  const complete = !hasInvalid && awaited.length === 0 && points.length > 0 && gapPercent !== null;

  let score: number | null = null;
  if (complete) {
    const productsPart = points.reduce((sum, p) => sum.plus(p), new Big(0)).div(points.length);
    const lost = exact(Math.abs(gapPercent)).times(10);
    const balancePoints = lost.gte(100) ? new Big(0) : new Big(100).minus(lost);
    score = productsPart
      .times(7)
      .plus(balancePoints.times(3))
      .div(10)
      .round(0, Big.roundHalfUp)
      .toNumber();
  }

  return {
    rows,
    totalInput,
    expectedTotal,
    enteredOutput,
    hasInvalid,
    noteLine: hasInvalid ? invalidNote : otherProductsNote,
    balance,
    score,
    overall: overallOf(score),
    assessment:
      score === null
        ? incompleteAssessment(rows, awaited.filter((row) => !row.invalid).length, hasInvalid)
        : completeAssessment(rows, balance),
  };
}

function comparisonRow(product: ExpectedProduct, text: string): ComparisonRow {
  const { label, groupLabel, expected } = product;
  const blank = text.trim() === '';
  const value = blank ? null : parseDecimalInput(text);
  const invalid = value !== null && Number.isNaN(value);
  const enteredValue = invalid ? null : value;
  const chip: ComparisonRow['chip'] = invalid
    ? { text: 'Geçersiz miktar', className: 'missing' }
    : enteredValue === null
      ? { text: 'Giriş bekleniyor', className: 'missing' }
      : expected === null
        ? { text: 'Karşılaştırma yok', className: 'neutral' }
        : { text: 'Girildi', className: 'neutral' };
  const compared =
    enteredValue !== null && expected !== null && expected > 0 && !unscoredProducts.has(label);
  return {
    groupLabel,
    label,
    expected,
    entered: enteredValue,
    invalid,
    difference:
      enteredValue !== null && expected !== null
        ? exact(enteredValue).minus(exact(expected)).toNumber()
        : null,
    chip,
    verdict: compared ? verdictOf(label, expected, enteredValue) : null,
  };
}

function verdictOf(label: string, expected: number, entered: number): Verdict {
  const deviation = exact(entered).minus(exact(expected)).div(exact(expected)).times(100);
  const band = bandFor(favourable(label, deviation.toNumber()));
  return { text: band.text, className: band.className, deviationPercent: deviation.toNumber() };
}

function favourable(label: string, deviationPercent: number): number {
  // Six decimals keep float noise of the expected amounts off the band limits.
  const sensed = reversedProducts.has(label) ? -deviationPercent : deviationPercent;
  return new Big(sensed).round(6, Big.roundHalfUp).toNumber();
}

function bandFor(favourableDeviation: number): Band {
  return (
    workmanshipBands.find((band) =>
      band.inclusive ? favourableDeviation >= band.from : favourableDeviation > band.from,
    ) ?? poorBand
  );
}

function bandOf(row: ComparisonRow): Band {
  return bandFor(favourable(row.label, row.verdict?.deviationPercent ?? 0));
}

function balanceOf(output: Big, totalInput: number): NonNullable<DayJudgement['balance']> {
  const kg = output.minus(exact(totalInput)).round(3, Big.roundHalfUp);
  const sign = kg.gt(0) ? '+' : '';
  const kgText = `${sign}${formatNumber(kg, 3)} kg`;
  if (totalInput <= 0) {
    return { kg: kg.toNumber(), percent: null, text: kgText, className: kg.eq(0) ? 'good' : 'bad' };
  }
  const percent = kg.div(exact(totalInput)).times(100).round(2, Big.roundHalfUp);
  const gap = percent.abs();
  return {
    kg: kg.toNumber(),
    percent: percent.toNumber(),
    text: `${kgText} (%${formatNumber(gap, 2)})`,
    className: gap.lte(1) ? 'good' : gap.lte(3) ? 'warn' : 'bad',
  };
}

function overallOf(score: number | null): { text: string; className: StatusClass } {
  const { word, status } = shiftVerdict(score);
  return { text: word, className: status };
}

function incompleteAssessment(
  rows: readonly ComparisonRow[],
  awaitedCount: number,
  hasInvalid: boolean,
): DayJudgement['assessment'] {
  const items: DayJudgement['assessment'] = [completeRecordItem];
  if (awaitedCount > 0) {
    const expectedCount = rows.filter((row) => row.expected !== null && row.expected > 0).length;
    items.push({
      text: `Beklenen ${expectedCount} ürünün ${awaitedCount} tanesi henüz girilmedi.`,
      className: 'missing',
    });
  }
  if (hasInvalid) items.push({ text: 'Geçersiz miktarları düzeltin.', className: 'bad' });
  if (!boneEntered(rows)) items.push(boneReminderItem);
  return items;
}

function completeAssessment(
  rows: readonly ComparisonRow[],
  balance: DayJudgement['balance'],
): DayJudgement['assessment'] {
  const compared = rows.filter((row) => row.verdict !== null);
  // The first of equals wins, so the sentences follow the list order.
  const best = compared.reduce((a, b) => (favourableOf(b) > favourableOf(a) ? b : a));
  const weakest = compared.reduce((a, b) => (favourableOf(b) < favourableOf(a) ? b : a));
  const items: DayJudgement['assessment'] = [productItem('En iyi sonuç', best)];
  if (weakest !== best) items.push(productItem('En zayıf sonuç', weakest));
  if (balance?.percent != null) {
    items.push({
      text: `Giriş ile kayıtlı çıkış arasında %${formatNumber(Math.abs(balance.percent), 1)} fark var.`,
      className: balance.className,
    });
  }
  if (!boneEntered(rows)) items.push(boneReminderItem);
  return items;
}

function favourableOf(row: ComparisonRow): number {
  return favourable(row.label, row.verdict?.deviationPercent ?? 0);
}

function productItem(lead: string, row: ComparisonRow): { text: string; className: StatusClass } {
  const deviation = row.verdict?.deviationPercent ?? 0;
  const shown = formatNumber(Math.abs(deviation), 1);
  const side =
    shown === '0,0' ? 'beklenen kadar' : `beklenenden %${shown} ${deviation > 0 ? 'fazla' : 'az'}`;
  return {
    text: `${lead}: ${row.label}, ${side} (${row.verdict?.text ?? ''}).`,
    className: row.verdict?.className ?? 'neutral',
  };
}

function boneEntered(rows: readonly ComparisonRow[]): boolean {
  return rows.some((row) => row.label === 'Kemik' && row.entered !== null);
}

// The shortest text of a float is the decimal it was read from, so Big keeps sums exact.
function exact(value: number): Big {
  return new Big(String(value));
}
