import { messageOf } from '../failure';
import Big from 'big.js';
import { dailyIds, weightTitles } from './dailyEntry.template';
import { APP_VERSION } from '../config';
import { productGroups } from '../plant/catalogue';
import { initialCostingStandards } from '../plant/initialStandards';
import { expectedOutputsFor } from '../plant/recordStandards';
import { afterPaint, byId, requireById, setTextById } from '../dom';
import { escapeHtml, formatKilograms, formatLongDate, missingValue } from '../formats';
import { Keeper } from '../keeper';
import { onBeforeClose } from '../lifecycle';
import type { KeptValues } from '../keptValues';
import { groupedAmount } from '../thousandsHint';
import { refreshThousandsHints, watchThousandsHints } from '../thousandsHintNote';
import type { StandardsState } from '../plant/standards';
import type { AppContext, MountedPage } from '../app/context';
import { localIsoDate, parseIsoDate } from './calendarGrid';
import { askToConfirm } from './confirmDialog';
import { typedDateProblem } from './typedDate';
import { DateField } from './dateField';
import { keptKeys } from '../keptKeys';
import type { RecordBook } from '../records/recordBook';
import { buildSavedShift, type DayEntry } from '../records/savedShift';
import {
  expectedProductList,
  judgeDay,
  readInputWeights,
  type DayJudgement,
  type ExpectedProduct,
} from '../records/dailyEntry.calc';

// The daily entry page: the day's form and the typed product amounts live
// here, are kept on the device, and are judged against the working standards.

const storeKey = keptKeys.dailyEntry;
const notKeptText = 'Girilen bilgiler saklanamadı; yeniden deneniyor. Sayfayı kapatmayın.';
const unreadableWeightNote =
  'Giriş miktarlarını sıfır veya pozitif bir sayı olarak yazın. Örnek: 500 veya 500,5.';
const groupedQuestion =
  "Aşağıdaki miktarlarda nokta ondalık ayırıcı olarak okundu. Binlik ayırıcı olarak yazdıysanız Düzelt'e basıp rakamları noktasız yazın.";

/** Opens the records page on a saved shift. */
export type OpenRecord = (date: string, id: string) => void;

/** A new record identity; the page runs in a secure context, where randomUUID exists. */
function newRecordId(): string {
  if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = ((bytes[6] ?? 0) & 0x0f) | 0x40;
  bytes[8] = ((bytes[8] ?? 0) & 0x3f) | 0x80;
  const hex = [...bytes].map((byte) => byte.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

/** The form fields that are kept, in the order the form shows them. */
const keptFieldIds = [
  dailyIds.date,
  dailyIds.customer,
  dailyIds.team,
  dailyIds.shift,
  dailyIds.wholeKg,
  dailyIds.backlessKg,
  dailyIds.notes,
] as const;
type KeptFieldId = (typeof keptFieldIds)[number];

/** Fields "Yeni Kayıt" empties; the shift stays as chosen. */
const clearedOnNewDay: readonly KeptFieldId[] = [
  dailyIds.wholeKg,
  dailyIds.backlessKg,
  dailyIds.customer,
  dailyIds.team,
  dailyIds.notes,
];

/** What is kept on the device for the day being entered. */
interface KeptDay {
  fields: Partial<Record<KeptFieldId, string>>;
  amounts: Record<string, string>;
}

type FormField = HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement;

function formField(id: KeptFieldId): FormField {
  const element = requireById(id);
  if (
    element instanceof HTMLInputElement ||
    element instanceof HTMLSelectElement ||
    element instanceof HTMLTextAreaElement
  ) {
    return element;
  }
  throw new Error(`Required element not found: #${id}`);
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Only string entries survive: anything else in a stored value is not ours to trust. */
function stringEntries(value: unknown): Record<string, string> {
  const result: Record<string, string> = {};
  if (!isRecord(value)) return result;
  for (const [key, entry] of Object.entries(value)) {
    if (typeof entry === 'string') result[key] = entry;
  }
  return result;
}

/** A kept value the form cannot show leaves the initial one: an unknown shift, a broken date. */
function refusesKept(id: KeptFieldId, field: FormField, text: string): boolean {
  if (field.value !== text) return true;
  return id === dailyIds.date && text !== '' && parseIsoDate(text) === null;
}

function productFieldMarkup(product: ExpectedProduct, text: string): string {
  const label = escapeHtml(product.label);
  return `<div class="field daily-product-field">
  <label class="field-label">${label}
    <span class="input-with-suffix">
      <input type="text" inputmode="decimal" autocomplete="off" maxlength="20" data-product="${label}" value="${escapeHtml(text)}" aria-label="${label} gerçek kilogram" aria-invalid="false" />
      <span class="input-suffix">kg</span>
    </span>
  </label>
</div>`;
}

function chipMarkup(text: string, className: string): string {
  return `<span class="daily-chip ${escapeHtml(className)}">${escapeHtml(text)}</span>`;
}

function kilogramsOrMissing(value: number | null): string {
  return value === null ? missingValue : formatKilograms(value);
}

class DailyEntryPage {
  private readonly amounts = new Map<string, string>();
  private saving = false;
  private lastSaved: { date: string; id: string } | null = null;
  // The last saved shift while it waits on this computer for the shared server, and what it says of it.
  private waitingSaved: { id: string; described: string } | null = null;
  private list: ExpectedProduct[] | null = null;
  private totalInput: number | null = null;
  private readonly keeper = new Keeper(() => this.keptValues.put(storeKey, this.snapshot()));
  private readonly initialValues = new Map<KeptFieldId, string>();
  private readonly dateField = new DateField({
    value: dailyIds.date,
    text: dailyIds.dateText,
    button: dailyIds.dateButton,
    calendar: dailyIds.dateCalendar,
  });

  constructor(
    private readonly book: RecordBook,
    private readonly openRecord: OpenRecord,
    private readonly standards: StandardsState,
    private readonly keptValues: KeptValues,
  ) {}

  mount(): void {
    this.keeper.onFailure(() => {
      this.showNotKept(true);
    });
    this.keeper.onRecovery(() => {
      this.showNotKept(false);
    });
    for (const id of keptFieldIds) {
      this.initialValues.set(id, formField(id).value);
      const field = formField(id);
      field.addEventListener('input', () => {
        if (id === dailyIds.wholeKg || id === dailyIds.backlessKg) this.rebuild();
        this.scheduleKeep();
      });
      // A choice may only report a change.
      field.addEventListener('change', () => {
        this.scheduleKeep();
      });
    }

    watchThousandsHints(requireById(dailyIds.page));
    const productList = requireById(dailyIds.productList);
    productList.addEventListener('input', (event) => {
      const input = event.target;
      if (!(input instanceof HTMLInputElement)) return;
      const label = input.dataset.product;
      if (label === undefined) return;
      this.amounts.set(label, input.value);
      this.compare();
      this.scheduleKeep();
    });

    const newRecordButton = requireById(dailyIds.newRecord);
    newRecordButton.addEventListener('click', () => {
      void this.newDay(newRecordButton);
    });
    const saveButton = requireById(dailyIds.saveRecord, HTMLButtonElement);
    saveButton.addEventListener('click', () => {
      void this.save(saveButton);
    });
    this.book.onChange(() => {
      void this.followWaitingSaved();
    });
    requireById(dailyIds.savedOpenBtn).addEventListener('click', () => {
      if (this.lastSaved !== null) this.openRecord(this.lastSaved.date, this.lastSaved.id);
    });

    // The expected amounts follow the costing pages' working recipe and backless mode.
    // A costing page's keystroke moves this hidden page after it is painted, not before.
    const rebuildSoon = afterPaint(() => {
      this.rebuild({ keepUnchanged: true });
    });
    this.standards.subscribe((_values, cause, part) => {
      // The monthly plan and the prices change no expected amount.
      if (part === 'operation') return;
      if (cause === 'edit') rebuildSoon();
      else this.rebuild({ keepUnchanged: true });
    });

    onBeforeClose(() => this.keepNow());
  }

  async load(): Promise<void> {
    // A value that cannot be read leaves the initial day.
    const kept = await this.keptValues.get<unknown>(storeKey).catch(() => null);
    if (isRecord(kept)) {
      const fields = stringEntries(kept.fields);
      for (const id of keptFieldIds) {
        const text = fields[id];
        if (text === undefined) continue;
        const field = formField(id);
        field.value = text;
        if (refusesKept(id, field, text)) field.value = this.initialValues.get(id) ?? '';
      }
      this.dateField.showValue();
      for (const [label, text] of Object.entries(stringEntries(kept.amounts))) {
        this.amounts.set(label, text);
      }
    }
    this.rebuild();
  }

  /**
   * Recomputes the expected list from the input weights and draws the product fields again;
   * with `keepUnchanged`, a list that came out the same is left as it is on screen.
   */
  rebuild(options: { keepUnchanged?: boolean } = {}): void {
    const previous = this.list;
    const weights = readInputWeights(
      formField(dailyIds.wholeKg).value,
      formField(dailyIds.backlessKg).value,
    );
    if (weights === null) {
      this.list = null;
      this.totalInput = null;
    } else {
      const outputs = expectedOutputsFor(
        this.standards.values,
        weights.wholeKg,
        weights.backlessKg,
      );
      this.list = expectedProductList(outputs);
      this.totalInput = weights.wholeKg + weights.backlessKg;
    }
    if (options.keepUnchanged === true && sameProductList(previous, this.list)) return;
    this.drawProductList();
    this.compare();
    // The product fields were drawn again, and the weights may have been written.
    refreshThousandsHints(requireById(dailyIds.page));
  }

  private drawProductList(): void {
    const container = requireById(dailyIds.productList);
    const list = this.list;
    if (list === null) {
      container.innerHTML = `<p class="daily-list-note">${escapeHtml(unreadableWeightNote)}</p>`;
      return;
    }
    container.innerHTML = productGroups
      .map((group) => {
        const fields = list
          .filter((product) => product.group === group.id)
          .map((product) => productFieldMarkup(product, this.amounts.get(product.label) ?? ''))
          .join('');
        return `<section class="daily-product-group daily-group-${escapeHtml(group.id)}">
  <h3 class="daily-group-title">${escapeHtml(group.label)}</h3>
  <div class="daily-product-fields">${fields}</div>
</section>`;
      })
      .join('');
  }

  /** Draws the comparison table and the day-end figures from the list and the typed amounts. */
  private compare(): void {
    const judgement = judgeDay(this.list, Object.fromEntries(this.amounts), this.totalInput);
    for (const input of requireById(dailyIds.productList).querySelectorAll<HTMLInputElement>(
      'input[data-product]',
    )) {
      const row = judgement.rows.find((candidate) => candidate.label === input.dataset.product);
      input.setAttribute('aria-invalid', row?.invalid === true ? 'true' : 'false');
    }
    this.drawRows(judgement);
    this.drawFigures(judgement);
  }

  private drawRows(judgement: DayJudgement): void {
    requireById(dailyIds.outputsBody).innerHTML = judgement.rows
      .map((row) => {
        const verdict =
          row.verdict === null
            ? ''
            : ` ${chipMarkup(row.verdict.text, `verdict ${row.verdict.className}`)}`;
        return `<tr data-product="${escapeHtml(row.label)}">
  <td class="group">${escapeHtml(row.groupLabel)}</td>
  <td class="product">${escapeHtml(row.label)}</td>
  <td class="amount" data-expected>${escapeHtml(kilogramsOrMissing(row.expected))}</td>
  <td class="amount" data-entered>${escapeHtml(kilogramsOrMissing(row.entered))}</td>
  <td class="amount" data-difference>${escapeHtml(kilogramsOrMissing(row.difference))}</td>
  <td class="status"><span data-status>${chipMarkup(row.chip.text, row.chip.className)}</span>${verdict}</td>
</tr>`;
      })
      .join('');
  }

  private drawFigures(judgement: DayJudgement): void {
    setTextById(dailyIds.totalInput, kilogramsOrMissing(judgement.totalInput));
    setTextById(dailyIds.expectedTotal, kilogramsOrMissing(judgement.expectedTotal));
    setTextById(dailyIds.totalOutput, formatKilograms(judgement.enteredOutput));
    setStatusCard(
      dailyIds.balance,
      dailyIds.balanceCard,
      judgement.balance?.text ?? missingValue,
      judgement.balance?.className ?? 'missing',
    );
    setStatusCard(
      dailyIds.overall,
      dailyIds.overallCard,
      judgement.overall.text,
      judgement.overall.className,
    );
    setTextById(
      dailyIds.score,
      judgement.score === null ? missingValue : `${judgement.score} / 100`,
    );
    requireById(dailyIds.assessment).innerHTML = judgement.assessment
      .map((item) => `<li class="${escapeHtml(item.className)}">${escapeHtml(item.text)}</li>`)
      .join('');
    setTextById(dailyIds.noteLine, judgement.noteLine);
  }

  private dayEntry(): DayEntry {
    return {
      date: formField(dailyIds.date).value,
      shift: formField(dailyIds.shift).value,
      customer: formField(dailyIds.customer).value,
      crew: formField(dailyIds.team).value,
      note: formField(dailyIds.notes).value,
      wholeText: formField(dailyIds.wholeKg).value,
      backlessText: formField(dailyIds.backlessKg).value,
      amounts: Object.fromEntries(this.amounts),
    };
  }

  /**
   * The shift's amounts whose text looks like thousands grouping yet is read as a decimal, in
   * the order of the form, each with the line the save question lists for it.
   */
  private groupedAmounts(): { field: HTMLInputElement; line: string }[] {
    const weights = [
      [dailyIds.wholeKg, weightTitles.whole],
      [dailyIds.backlessKg, weightTitles.backless],
    ] as const;
    const fields = [
      ...weights.map(([id, name]) => ({ field: requireById(id, HTMLInputElement), name })),
      ...[
        ...requireById(dailyIds.productList).querySelectorAll<HTMLInputElement>(
          'input[data-product]',
        ),
      ].map((field) => ({ field, name: field.dataset.product ?? '' })),
    ];
    return fields.flatMap(({ field, name }) => {
      const readText = groupedAmount(field.value)?.readText;
      if (readText === null || readText === undefined) return [];
      return [{ field, line: `${name}: ${field.value.trim()} → ${readText} kg` }];
    });
  }

  private showError(text: string): void {
    const banner = requireById(dailyIds.error);
    banner.textContent = text;
    banner.classList.toggle('show', text !== '');
  }

  private showNotKept(failing: boolean): void {
    const line = requireById(dailyIds.keepError);
    line.textContent = failing ? notKeptText : '';
    line.classList.toggle('show', failing);
  }

  private showSaved(text: string | null): void {
    if (text === null) this.waitingSaved = null;
    requireById(dailyIds.savedNotice).hidden = text === null;
    setTextById(dailyIds.savedText, text ?? '');
  }

  /** Once the shift that waited on this computer has reached the server, the line says so. */
  private async followWaitingSaved(): Promise<void> {
    const waiting = this.waitingSaved;
    if (waiting === null) return;
    const record = await this.book.record(waiting.id).catch(() => null);
    if (record === null || record.waiting === true || this.waitingSaved !== waiting) return;
    this.waitingSaved = null;
    setTextById(dailyIds.savedText, `Kayıt saklandı ve sunucuya gönderildi: ${waiting.described}.`);
  }

  /**
   * "Günlük Kaydı Kaydet": checks the day, computes its record with the standards last saved,
   * asks when an amount looks like thousands grouping, when the shift already has a record or
   * when the product record is incomplete, then saves.
   * Nothing is saved on a refusal, and the typed day stays until the save has succeeded.
   */
  private async save(button: HTMLButtonElement): Promise<void> {
    if (this.saving) return;
    this.saving = true;
    button.disabled = true;
    this.showError('');
    this.showSaved(null);
    try {
      const saved = this.standards.savedValues;
      const built = buildSavedShift(
        this.dayEntry(),
        saved ?? initialCostingStandards(),
        saved === null ? 'initial' : 'saved',
        APP_VERSION,
      );
      if (!built.ok) {
        // A typed day its month lacks is named as such, not only as unreadable.
        const typedDate = requireById(dailyIds.dateText, HTMLInputElement).value;
        const dateProblem =
          formField(dailyIds.date).value === '' && typedDate.trim() !== ''
            ? typedDateProblem(typedDate)
            : '';
        this.showError(
          dateProblem === '' ? built.message : `Çalışma tarihi okunamadı: ${dateProblem}`,
        );
        return;
      }
      // Asked first and on its own: a shift kept with amounts a thousand times too small
      // spoils the month's sums, and the other questions only matter once the amounts stand.
      const grouped = this.groupedAmounts();
      if (
        grouped.length > 0 &&
        !(await askToConfirm(groupedQuestion, button, {
          title: 'Binlik ayırıcı olabilir',
          cancel: 'Düzelt',
          accept: 'Böyle Kaydet',
          items: grouped.map((entry) => entry.line),
        }))
      ) {
        grouped[0]?.field.focus();
        return;
      }
      const { date } = this.dayEntry();
      const longDate = formatLongDate(date);
      const questions: string[] = [];
      const sameShift = (await this.book.day(date)).filter(
        (entry) => !entry.sample && entry.shift === built.shift,
      );
      if (sameShift.length > 0) {
        questions.push(
          `${longDate} · ${built.shift} için kaydedilmiş ${sameShift.length} vardiya var. Bu kayıt da ayrı bir vardiya olarak saklansın mı? Gün bölündüyse iki kayıt doğrudur; aynı vardiyayı ikinci kez kaydediyorsanız Vazgeç'e basın.`,
        );
      }
      if (built.incomplete) {
        questions.push(
          'Ürün kaydı eksik: vardiya puansız (—) saklanır ve aylık puana katılmaz. Yine de kaydedilsin mi?',
        );
      }
      if (questions.length > 0 && !(await askToConfirm(questions.join(' '), button))) return;

      const id = newRecordId();
      const kept = await this.book.save({
        id,
        date,
        shift: built.shift,
        summary: built.summary,
        payload: built.payload,
      });
      this.lastSaved = { date, id };
      this.startNewDay();
      await this.keepNow();
      const score = built.payload.result.score;
      const described = `${longDate} · ${built.shift} · ${formatKilograms(new Big(built.payload.result.inputKg))} giriş · ${score === null ? 'puansız (eksik ürün kaydı)' : `puan ${score} / 100`}`;
      this.waitingSaved = kept.waiting === true ? { id, described } : null;
      this.showSaved(
        kept.waiting === true
          ? `Kayıt bu bilgisayarda saklandı, gönderilmeyi bekliyor: ${described}. Sunucuya ulaşılamadı; ulaşılınca kendiliğinden gönderilecek.`
          : `Kayıt saklandı: ${described}.`,
      );
    } catch (error) {
      this.showError(
        `Kayıt saklanamadı: ${messageOf(error)}. Girdiğiniz bilgiler bu sayfada duruyor; yeniden deneyin.`,
      );
    } finally {
      this.saving = false;
      button.disabled = false;
    }
  }

  /** Whether the day holds anything typed that "Yeni Kayıt" would throw away. */
  private holdsTypedWork(): boolean {
    return (
      clearedOnNewDay.some((id) => formField(id).value.trim() !== '') ||
      [...this.amounts.values()].some((amount) => amount.trim() !== '')
    );
  }

  /** "Yeni Kayıt": asks before typed work goes; Escape or "Vazgeç" keeps it. */
  private async newDay(opener: HTMLElement): Promise<void> {
    if (
      this.holdsTypedWork() &&
      !(await askToConfirm(
        'Bu sayfaya yazdığınız ve henüz kaydetmediğiniz günlük bilgiler silinecek: giriş ağırlıkları, ürün miktarları, bayi, ekip ve not.',
        opener,
        { title: 'Yazılanlar silinsin mi?', accept: 'Temizle', cancel: 'Vazgeç' },
      ))
    ) {
      return;
    }
    this.showError('');
    this.showSaved(null);
    this.startNewDay();
  }

  private startNewDay(): void {
    this.amounts.clear();
    for (const id of clearedOnNewDay) formField(id).value = '';
    formField(dailyIds.date).value = localIsoDate(new Date());
    this.dateField.showValue();
    this.rebuild();
    this.scheduleKeep();
  }

  private snapshot(): KeptDay {
    const fields: Partial<Record<KeptFieldId, string>> = {};
    for (const id of keptFieldIds) fields[id] = formField(id).value;
    return { fields, amounts: Object.fromEntries(this.amounts) };
  }

  private scheduleKeep(): void {
    this.keeper.changed();
  }

  private async keepNow(): Promise<void> {
    try {
      await this.keeper.flush();
    } catch {
      // The keeper shows the failure and tries again; the entries stay on the page.
    }
  }
}

function sameProductList(
  a: readonly ExpectedProduct[] | null,
  b: readonly ExpectedProduct[] | null,
): boolean {
  if (a === null || b === null) return a === b;
  return (
    a.length === b.length &&
    a.every((product, index) => {
      const other = b[index];
      return (
        product.label === other?.label &&
        product.group === other.group &&
        product.expected === other.expected
      );
    })
  );
}

const statusClasses = ['good', 'good-light', 'warn', 'bad-orange', 'bad', 'missing', 'neutral'];

function setStatusCard(valueId: string, cardId: string, text: string, className: string): void {
  setTextById(valueId, text);
  const card = byId(cardId);
  if (card === null) return;
  card.classList.remove(...statusClasses);
  if (className !== '') card.classList.add(...className.split(/\s+/).filter(Boolean));
}

/** Wires the daily entry page once the standards are loaded, loads the kept day and draws it. */
export function mountDailyEntryPage(app: AppContext): MountedPage {
  return {
    start: async () => {
      const page = new DailyEntryPage(
        app.records,
        (date, id) => {
          app.openRecord(date, id);
        },
        app.standards,
        app.keptValues,
      );
      page.mount();
      await page.load();
    },
  };
}
