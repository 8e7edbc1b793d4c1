/**
 * One shift as the records page shows it, as texts and tones without the DOM: a sample shift
 * from its listing (its comparison follows the sample year's fixed rule), a saved shift from
 * everything it stored. The page draws either by one path.
 */
import Big from 'big.js';
import { formatKilograms, formatLongDate, formatMoney, missingValue } from '../formats';
import type { ListedShift, SavedRecord } from '../records/model';
import {
  comparisonRows,
  formatSignedKg,
  formatWholeKg,
  overallVerdict,
} from '../records/recordComparison';
import { sampleCrew, sampleCustomer } from '../records/sampleSource';
import {
  backlessModeLabel,
  currentFinance,
  pricePerKgText,
  type SavedShift,
  type TonedText,
} from '../records/savedShift';
import { shiftVerdict } from '../records/shiftVerdict';
import { toneSide, type Tone } from '../records/tone';
import {
  contraryValueNote,
  sampleShiftGap,
  savedShiftGap,
  type ProductGap,
  type YieldGapValue,
} from '../records/yieldGap';
import { localIsoDate } from './calendarGrid';

/** How a product's verdict chip is coloured. */
export type ChipTone = 'success' | 'pending' | 'danger' | '';

export interface SheetRow {
  readonly group: string;
  readonly product: string;
  readonly expected: string;
  readonly entered: string;
  readonly difference: string;
  readonly chip: { readonly text: string; readonly tone: ChipTone };
  /** What the product's difference is worth; undefined for a product left out of the value. */
  readonly gap: ProductGap | undefined;
}

export interface RecordSheet {
  readonly date: string;
  readonly shift: string;
  /** "Gündüz vardiyası · Merkez Bayi · A Ekibi" */
  readonly meta: string;
  readonly inputs: { readonly whole: string; readonly backless: string; readonly total: string };
  readonly rows: readonly SheetRow[];
  readonly gap: YieldGapValue;
  /** How the shift's value was priced. */
  readonly gapBasis: string;
  /** Why a product's workmanship and value point opposite ways; null when none does. */
  readonly contrary: string | null;
  readonly overall: {
    readonly text: string;
    readonly positive: boolean;
    readonly score: number | null;
  };
  readonly assessment: readonly { readonly text: string; readonly tone: Tone | null }[];
  readonly note: string;
}

/** A sample shift: its comparison by the sample year's rule, valued at the initial prices. */
export function sampleSheet(shift: ListedShift): RecordSheet {
  const inputKg = Number(shift.inputKg);
  const gap = sampleShiftGap(inputKg);
  const rows = comparisonRows(inputKg);
  const verdict = overallVerdict(shift.score ?? 0);
  return {
    date: shift.date,
    shift: shift.shift,
    meta: `${shift.shift} vardiyası · ${sampleCustomer} · ${sampleCrew}`,
    inputs: {
      whole: formatWholeKg(Number(shift.wholeKg)),
      backless: formatWholeKg(Number(shift.backlessKg)),
      total: formatWholeKg(inputKg),
    },
    rows: rows.map((row, index) => ({
      group: row.group,
      product: row.product,
      expected: formatWholeKg(row.expectedKg),
      entered: formatWholeKg(row.actualKg),
      difference: formatSignedKg(row.differenceKg),
      chip: { text: row.verdict, tone: row.favourable ? 'success' : 'pending' },
      gap: gap.products[index],
    })),
    gap,
    gapBasis:
      'Fark değeri, farkın kilogramı × ürünün satış fiyatıdır; örnek kayıtlar başlangıç fiyatlarıyla değerlenir.',
    contrary: contraryValueNote(
      rows.map((row, index) => ({
        label: row.product,
        side: row.favourable ? 'good' : 'middle',
        value: gap.products[index]?.value ?? null,
      })),
    ),
    overall: { text: verdict, positive: verdict === 'İyi işçilik', score: shift.score },
    assessment: [
      { text: 'Örnek kayıt; üretim puanı ve çıkışlar temsili olarak hazırlanmıştır.', tone: null },
    ],
    note: 'Temsili üretim günü.',
  };
}

const kilogramsOrMissing = (value: number | null): string =>
  value === null ? missingValue : formatKilograms(value);

function savedChipTone(tone: Tone): ChipTone {
  if (tone === 'missing' || tone === 'neutral') return '';
  const side = toneSide(tone);
  return side === 'good' ? 'success' : side === 'poor' ? 'danger' : 'pending';
}

/** What the record was computed with and what it is worth, as assessment lines. */
function savedFacts(shift: SavedShift, createdAt: string): TonedText[] {
  const finance = currentFinance(shift);
  const { result } = shift;
  const saved = new Date(createdAt);
  const savedOn = Number.isNaN(saved.getTime()) ? createdAt : formatLongDate(localIsoDate(saved));
  const facts: TonedText[] = [
    {
      text: `Tahmini alış ${formatMoney(new Big(finance.purchase))}, satış ${formatMoney(new Big(finance.revenue))}, işletme gideri payı ${formatMoney(new Big(finance.expense))}, tahmini kâr ${formatMoney(new Big(finance.profit))}.`,
      tone: new Big(finance.profit).lt(0) ? 'poor' : 'neutral',
    },
    {
      text: `${savedOn} tarihinde ${shift.standardsSource === 'saved' ? 'kayıtlı standartlarla' : 'başlangıç standartlarıyla'} oluşturuldu: sırtsız göğüs ${backlessModeLabel(result.backlessMode)}, sürüm ${shift.programVersion}, hesap yöntemi ${shift.method}.`,
      tone: 'neutral',
    },
  ];
  const last = shift.corrections?.at(-1);
  if (last !== undefined) {
    facts.push({
      text: `Alış fiyatı düzeltildi: bütün piliç ${pricePerKgText(result.prices.wholePurchasePerKg)} → ${pricePerKgText(last.wholePurchasePerKg)}, sırtsız göğüs ${pricePerKgText(result.prices.backlessPurchasePerKg)} → ${pricePerKgText(last.backlessPurchasePerKg)}.`,
      tone: 'fair',
    });
  }
  return facts;
}

/** A saved shift: everything as it was computed and stored, with its later corrections. */
export function savedSheet(record: SavedRecord): RecordSheet {
  const shift = record.payload;
  const { result } = shift;
  const gap = savedShiftGap(shift);
  const gapByLabel = new Map(gap.products.map((product) => [product.label, product]));
  // Taken again from the score rather than the words stored with it, so this page says what the
  // daily entry and the monthly table say of the same shift.
  const verdict = shiftVerdict(result.score);
  return {
    date: record.date,
    shift: record.shift,
    meta: [
      `${record.shift} vardiyası`,
      shift.customer === '' ? 'Bayi belirtilmedi' : shift.customer,
      shift.crew === '' ? 'Ekip belirtilmedi' : shift.crew,
    ].join(' · '),
    inputs: {
      whole: formatKilograms(new Big(result.wholeKg)),
      backless: formatKilograms(new Big(result.backlessKg)),
      total: formatKilograms(new Big(result.inputKg)),
    },
    rows: result.rows.map((row) => ({
      group: row.groupLabel,
      product: row.label,
      expected: kilogramsOrMissing(row.expected),
      entered: kilogramsOrMissing(row.entered),
      difference: kilogramsOrMissing(row.difference),
      chip:
        row.verdict === null
          ? { text: row.chip.text, tone: '' }
          : { text: row.verdict.text, tone: savedChipTone(row.verdict.tone) },
      gap: gapByLabel.get(row.label),
    })),
    gap,
    gapBasis:
      'Fark değeri, farkın kilogramı × vardiyanın kaydedildiği satış fiyatıdır; kemik, kemik fiyatıyla değerlenir.',
    contrary: contraryValueNote(
      result.rows.map((row) => ({
        label: row.label,
        side: toneSide(row.verdict?.tone),
        value: gapByLabel.get(row.label)?.value ?? null,
      })),
    ),
    overall: { text: verdict.word, positive: verdict.standing === 'good', score: result.score },
    assessment: [...result.assessment, ...savedFacts(shift, record.createdAt)],
    note: shift.note === '' ? 'Not girilmedi.' : shift.note,
  };
}
