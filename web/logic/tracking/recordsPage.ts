/** The records page: one shift at a time, sample or saved, picked from a month calendar. */
import { messageOf } from '../failure';
import type { AppContext, MountedPage } from '../app/context';
import Big from 'big.js';
import { byId, requireById, setTextById, setValueById, writeText } from '../dom';
import { parseTypedDate, typedDateProblem } from './typedDate';
import {
  formatKilograms,
  formatLongDate,
  formatMoney,
  formatInputDecimal,
  missingValue,
} from '../formats';
import { closeDialog, onDismiss, openDialog } from '../frame/dialogs';
import { askToConfirm } from './confirmDialog';
import {
  localCalendarMonth,
  localIsoDate,
  parseIsoDate,
  shortNumericDate,
  type CalendarMonth,
} from './calendarGrid';
import { DayCalendar } from './dayCalendar';
import { sampleSheet, savedSheet, type RecordSheet } from './recordSheet';
import { shortfallNotice, unreadableNotice, type RecordBook } from '../records/recordBook';
import type { ListedShift, RecordChoice, SavedRecord, UnreadableRecord } from '../records/model';
import { RecordsExportDialog } from './recordsExport';
import { referenceMonth, sampleYear } from '../records/sampleYear';
import { formatGapValue, type ProductGap, type YieldGapValue } from '../records/yieldGap';
import { correctionIds as correction, recordsIds as ids } from './records.ids';
import { initialRecord } from './selection';
import {
  correctPurchase,
  currentFinance,
  currentPurchasePrices,
  pricePerKgText,
  shiftSummary,
  withCorrection,
} from '../records/savedShift';
import { toneStatus, type Tone } from '../records/tone';

// "Bugün" on this calendar is the sample year's reference month, whatever the machine's date.
const referenceCalendarMonth: CalendarMonth = { year: sampleYear, month: referenceMonth };

const noShiftText = 'Kayıtlı vardiya yok';

function showSampleBanner(shown: boolean): void {
  const banner = byId(ids.sampleBanner);
  if (banner !== null) banner.hidden = !shown;
}

function selectedDate(): string {
  const field = byId(ids.date);
  return field instanceof HTMLInputElement ? field.value : '';
}

/** The day's shifts as choices; a shift name that repeats is numbered in saving order. */
function fillShiftChoice(entries: readonly ListedShift[], chosenId: string | null): void {
  const select = byId(ids.shiftChoice);
  if (!(select instanceof HTMLSelectElement)) return;
  if (entries.length === 0) {
    const option = document.createElement('option');
    option.value = '';
    option.textContent = noShiftText;
    option.selected = true;
    select.replaceChildren(option);
    select.disabled = true;
    return;
  }
  const seen = new Map<string, number>();
  const options = entries.map((entry) => {
    const option = document.createElement('option');
    // The value is the shift's name; the identity tells apart two records of one shift.
    option.value = entry.shift;
    option.dataset.id = entry.id;
    const repeats = entries.filter((other) => other.shift === entry.shift).length > 1;
    const order = (seen.get(entry.shift) ?? 0) + 1;
    seen.set(entry.shift, order);
    option.textContent = repeats ? `${entry.shift} (${order}. kayıt)` : entry.shift;
    option.selected = entry.id === chosenId;
    return option;
  });
  select.replaceChildren(...options);
  select.disabled = entries.length < 2;
}

function tableRow(
  cells: readonly (readonly [string, string])[],
  chip: HTMLElement,
  gap: ProductGap | undefined,
  worst: ProductGap | null,
): HTMLTableRowElement {
  const tr = document.createElement('tr');
  for (const [text, kind] of cells) {
    const td = document.createElement('td');
    td.className = kind;
    td.textContent = text;
    tr.append(td);
  }
  const verdictCell = document.createElement('td');
  verdictCell.append(chip);
  const gapCell = document.createElement('td');
  gapCell.className = `amount gap-value ${toneClass(gap?.value ?? null)}`;
  gapCell.textContent = formatGapValue(gap?.value ?? null);
  tr.append(verdictCell, gapCell);
  // The product that cost the most is where a manager looks first.
  tr.classList.toggle('gap-worst', gap !== undefined && gap === worst);
  return tr;
}

function toneClass(value: Big | null): string {
  if (value === null || value.round(2, Big.roundHalfUp).eq(0)) return '';
  return value.gt(0) ? 'status-positive' : 'status-danger';
}

/**
 * The shift's total under the table, and what it leaves out, where it lost most, and why a
 * product's workmanship and value may point opposite ways (`contrary`).
 */
function drawGapTotal(gap: YieldGapValue, basis: string, contrary: string | null): void {
  const total = requireById(ids.yieldGap);
  total.textContent = formatGapValue(gap.total);
  total.className = `amount ${toneClass(gap.total)}`;
  const lines = [basis];
  if (gap.worst !== null) {
    lines.push(`En çok kaybettiren ürün: ${gap.worst.label} (${formatGapValue(gap.worst.value)}).`);
  }
  if (contrary !== null) lines.push(contrary);
  if (gap.unpriced.length > 0) {
    lines.push(
      `Satış fiyatı kayıtlı olmayan ürünler toplama katılmadı: ${gap.unpriced.join(', ')}.`,
    );
  }
  setTextById(ids.yieldGapNote, lines.join(' '));
}

function verdictChip(text: string, tone: 'success' | 'pending' | 'danger' | ''): HTMLElement {
  const chip = document.createElement('span');
  chip.className = tone === '' ? 'record-verdict' : `record-verdict ${tone}`;
  chip.textContent = text;
  return chip;
}

/**
 * Names the day's saved shifts that cannot be read, and what the shared server's absence means for
 * the day; hidden when there is nothing to say.
 */
function drawUnreadable(records: readonly UnreadableRecord[], ...more: (string | null)[]): void {
  const notice = byId(ids.unreadable);
  if (notice === null) return;
  const texts = [...more, unreadableNotice(records)].filter(
    (text): text is string => text !== null,
  );
  notice.textContent = texts.join(' ');
  notice.hidden = texts.length === 0;
}

const waitingNotice =
  'Bu vardiya gönderilmeyi bekliyor: sunucuya ulaşılamadığı için bu bilgisayarda saklandı ve sunucuya ulaşılınca gönderilecek.';

function showReport(visible: boolean): void {
  const empty = byId(ids.empty);
  const report = byId(ids.report);
  if (empty !== null) empty.hidden = visible;
  if (report !== null) report.hidden = !visible;
}

function assessmentItems(items: readonly { text: string; tone: Tone | null }[]): HTMLElement[] {
  return items.map(({ text, tone }) => {
    const item = document.createElement('li');
    if (tone !== null) item.className = toneStatus(tone);
    item.textContent = text;
    return item;
  });
}

function drawNote(text: string): void {
  const label = document.createElement('strong');
  label.textContent = 'Günlük not:';
  byId(ids.notes)?.replaceChildren(label, ` ${text}`);
}

function drawHeader(date: string, shift: string, meta: string): void {
  const longDate = formatLongDate(date);
  setTextById(ids.dateText, longDate);
  setValueById(ids.date, date);
  setTextById(ids.title, `${longDate} · ${shift}`);
  setTextById(ids.heading, longDate);
  setTextById(ids.meta, meta);
  setTextById(ids.shift, shift);
}

function drawOverall(text: string, positive: boolean, score: number | null): void {
  setTextById(ids.overall, text);
  byId(ids.overall)?.classList.toggle('status-positive', positive);
  setTextById(ids.score, score === null ? missingValue : `${score} / 100`);
}

function drawSheet(sheet: RecordSheet): void {
  drawHeader(sheet.date, sheet.shift, sheet.meta);
  setTextById(ids.wholeInput, sheet.inputs.whole);
  setTextById(ids.backlessInput, sheet.inputs.backless);
  setTextById(ids.totalInput, sheet.inputs.total);
  byId(ids.outputsBody)?.replaceChildren(
    ...sheet.rows.map((row) => {
      const tr = tableRow(
        [
          [row.group, 'group'],
          [row.product, 'product'],
          [row.expected, 'amount'],
          [row.entered, 'amount'],
          [row.difference, 'amount'],
        ],
        verdictChip(row.chip.text, row.chip.tone),
        row.gap,
        sheet.gap.worst,
      );
      tr.dataset.product = row.product;
      return tr;
    }),
  );
  drawGapTotal(sheet.gap, sheet.gapBasis, sheet.contrary);
  drawOverall(sheet.overall.text, sheet.overall.positive, sheet.overall.score);
  byId(ids.assessment)?.replaceChildren(...assessmentItems(sheet.assessment));
  drawNote(sheet.note);
}

function drawEmpty(date: string, sampleMonth: boolean, message?: string): void {
  showReport(false);
  setTextById(
    ids.title,
    message ??
      (sampleMonth
        ? 'Bu gün için örnek kayıt bulunmuyor.'
        : 'Bu gün için kaydedilmiş vardiya bulunmuyor.'),
  );
  setTextById(ids.dateText, shortNumericDate(date));
  fillShiftChoice([], null);
}

const changedElsewhere = 'Bu kayıt başka bir bilgisayarda değiştirildi';

/** The purchase correction dialog of the shown saved shift. */
class PurchaseCorrectionDialog {
  private record: SavedRecord | null = null;
  private readonly whole = requireById(correction.whole, HTMLInputElement);
  private readonly backless = requireById(correction.backless, HTMLInputElement);
  private readonly saveButton = requireById(correction.save, HTMLButtonElement);
  private readonly error = requireById(correction.error);

  constructor(
    private readonly book: RecordBook,
    private readonly corrected: (record: SavedRecord) => Promise<void>,
  ) {}

  wire(): void {
    const overlay = requireById(correction.overlay);
    document.body.append(overlay);
    for (const field of [this.whole, this.backless]) {
      field.addEventListener('input', () => {
        this.preview();
      });
    }
    for (const id of [correction.close, correction.cancel]) {
      requireById(id).addEventListener('click', () => {
        closeDialog(correction.overlay);
      });
    }
    onDismiss(correction.overlay, () => {
      closeDialog(correction.overlay);
    });
    this.saveButton.addEventListener('click', () => {
      void this.save();
    });
  }

  open(record: SavedRecord, opener: HTMLElement): void {
    this.fill(record);
    openDialog(correction.overlay, correction.close, opener);
    this.whole.focus();
    this.whole.select();
  }

  /** The dialog for `record` as it is: its prices in force and its first ones. */
  private fill(record: SavedRecord): void {
    this.record = record;
    const prices = currentPurchasePrices(record.payload);
    this.whole.value = formatInputDecimal(new Big(prices.whole), 2);
    this.backless.value = formatInputDecimal(new Big(prices.backless), 2);
    const { result } = record.payload;
    setTextById(
      correction.description,
      `${formatLongDate(record.date)} · ${record.shift}: ${formatKilograms(new Big(result.wholeKg))} iri piliç, ${formatKilograms(new Big(result.backlessKg))} sırtsız göğüs. Kayıttaki ilk fiyatlar: ${pricePerKgText(result.prices.wholePurchasePerKg)} ve ${pricePerKgText(result.prices.backlessPurchasePerKg)}.`,
    );
    this.preview();
  }

  private outcome(): ReturnType<typeof correctPurchase> | null {
    if (this.record === null) return null;
    return correctPurchase(this.record.payload, this.whole.value, this.backless.value, new Date());
  }

  private showError(text: string): void {
    this.error.textContent = text;
    this.error.hidden = text === '';
    this.error.classList.toggle('show', text !== '');
  }

  private preview(): void {
    const record = this.record;
    if (record === null) return;
    const before = currentFinance(record.payload);
    setTextById(correction.oldPurchase, formatMoney(new Big(before.purchase)));
    const outcome = this.outcome();
    if (outcome === null) return;
    if (!outcome.ok) {
      setTextById(correction.newPurchase, missingValue);
      setTextById(correction.profitChange, missingValue);
      this.saveButton.disabled = true;
      // The unchanged prices are where the dialog starts: no error for that.
      this.showError(outcome.unchanged ? '' : outcome.message);
      return;
    }
    const change = new Big(outcome.profitChange);
    setTextById(correction.newPurchase, formatMoney(new Big(outcome.correction.purchase)));
    setTextById(correction.profitChange, `${change.gt(0) ? '+' : ''}${formatMoney(change)}`);
    this.saveButton.disabled = false;
    this.showError('');
  }

  private async save(): Promise<void> {
    const record = this.record;
    const outcome = this.outcome();
    if (record === null || outcome === null) return;
    if (!outcome.ok) {
      this.showError(outcome.message);
      return;
    }
    this.saveButton.disabled = true;
    try {
      const summary = shiftSummary(withCorrection(record.payload, outcome.correction));
      await this.book.correctPurchase(record.id, outcome.correction, summary, record.version);
      closeDialog(correction.overlay, { force: true });
      await this.corrected(record);
    } catch (error) {
      const message = messageOf(error);
      // Another computer corrected the shift since it was read here: show it as it now is.
      const now = message === changedElsewhere ? await this.book.record(record.id) : null;
      if (now !== null) {
        this.fill(now);
        await this.corrected(now);
        this.showError(
          `${changedElsewhere}. Kayıt şimdiki hâliyle gösteriliyor; düzeltmeyi yeniden girin.`,
        );
      } else {
        this.showError(`Düzeltme saklanamadı: ${message}`);
      }
      this.saveButton.disabled = false;
    }
  }
}

/** The records page: the shift on screen, its calendar with the recorded days, its actions. */
class RecordsPage {
  // The shift on screen; the first October record until another is chosen.
  private chosen: RecordChoice = initialRecord();
  // The saved shift on screen, which the two record actions work on.
  private shownRecord: SavedRecord | null = null;
  // Each drawing takes a number; an answer that arrives after a newer request is dropped.
  private drawing = 0;
  private readonly recordedDates = new Set<string>();
  private calendar: DayCalendar | null = null;

  constructor(private readonly book: RecordBook) {}

  /** Wires the date field, the calendar, the shift list and the record actions; once, at start-up. */
  mount(): void {
    const trigger = requireById(ids.dateButton);
    this.calendar = new DayCalendar({
      id: ids.calendar,
      trigger,
      field: trigger.closest<HTMLElement>('.record-date-field') ?? trigger,
      initialMonth: referenceCalendarMonth,
      todayMonth: () => localCalendarMonth(new Date()),
      today: () => localIsoDate(new Date()),
      selectedDate,
      isRecorded: (date) => this.recordedDates.has(date),
      prepareMonth: (month) => this.markMonth(month),
      onPick: (date) => {
        setValueById(ids.date, date);
        void this.show(date);
      },
    });

    const typed = requireById(ids.typedDate, HTMLInputElement);
    const hint = requireById(ids.typedDateHint);
    // The markup's own wording comes back once a typed date is read.
    const hintText = hint.textContent;
    const openTyped = (): void => {
      const date = parseTypedDate(typed.value);
      hint.classList.toggle('refused', date === null);
      writeText(hint, date === null ? typedDateProblem(typed.value) : hintText);
      if (date !== null && date !== selectedDate()) void this.show(date);
    };
    typed.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter') return;
      event.preventDefault();
      openTyped();
    });
    typed.addEventListener('change', openTyped);

    const shiftChoice = requireById(ids.shiftChoice, HTMLSelectElement);
    shiftChoice.addEventListener('change', () => {
      void this.show(selectedDate(), shiftChoice.selectedOptions[0]?.dataset.id);
    });

    const correction = new PurchaseCorrectionDialog(this.book, (record) =>
      this.show(record.date, record.id),
    );
    correction.wire();
    const correctButton = requireById(ids.correctButton);
    correctButton.addEventListener('click', () => {
      if (this.shownRecord !== null) correction.open(this.shownRecord, correctButton);
    });
    const deleteButton = requireById(ids.deleteButton);
    deleteButton.addEventListener('click', () => {
      void this.deleteShown(deleteButton);
    });

    // A save, a correction or a deletion anywhere (on a shared server, on another computer too)
    // may change the dots and the shift shown: a shift deleted elsewhere then says so.
    this.book.onChange(() => {
      this.recordedDates.clear();
      void this.render();
    });
  }

  /** Draws the chosen shift into the page. */
  render(): Promise<void> {
    return this.show(this.chosen.date, this.chosen.id);
  }

  /** The first drawing: the latest saved shift while one exists, else the sample year's start. */
  async start(): Promise<void> {
    const latest = await this.book.latestSaved().catch(() => null);
    if (latest !== null) {
      this.chosen = latest;
      const month = parseIsoDate(latest.date)?.month;
      if (month !== undefined) this.calendar?.moveTo(month);
    }
    await this.render();
  }

  private setActions(record: SavedRecord | null): void {
    this.shownRecord = record;
    requireById(ids.correctButton, HTMLButtonElement).disabled = record === null;
    requireById(ids.deleteButton, HTMLButtonElement).disabled = record === null;
  }

  private showEmpty(date: string, sampleMonth: boolean, message?: string): void {
    showSampleBanner(false);
    drawEmpty(date, sampleMonth, message);
    this.setActions(null);
  }

  /**
   * Shows a shift of a yyyy-mm-dd date (the one with `id` when given, else the day's first), or
   * the empty state when the date has none.
   */
  async show(date: string, id?: string): Promise<void> {
    const ticket = ++this.drawing;
    setValueById(ids.date, date);
    setValueById(ids.typedDate, parseIsoDate(date) === null ? '' : shortNumericDate(date));
    const parsed = parseIsoDate(date);
    try {
      const month =
        parsed === null ? null : await this.book.month(parsed.month.year, parsed.month.month);
      if (ticket !== this.drawing) return;
      const unreadable = month?.unreadable.filter((record) => record.date === date) ?? [];
      const shortfall = month === null ? null : shortfallNotice(month);
      drawUnreadable(unreadable, shortfall);
      const entries = month?.shifts.filter((entry) => entry.date === date) ?? [];
      const entry = entries.find((candidate) => candidate.id === id) ?? entries[0];
      // The saved shift on screen went (deleted here, or on another computer on a shared server):
      // say so rather than quietly showing another.
      const shownGone =
        id !== undefined && this.shownRecord?.id === id && !entries.some((one) => one.id === id);
      if (entry === undefined || shownGone) {
        this.showEmpty(
          date,
          month?.sample === true,
          shownGone ? 'Bu kayıt artık bulunmuyor; silinmiş olabilir.' : undefined,
        );
        if (shownGone) fillShiftChoice(entries, null);
        return;
      }
      this.chosen = { date, id: entry.id };
      fillShiftChoice(entries, entry.id);
      showSampleBanner(entry.sample);
      if (entry.sample) {
        // A sample shift is never stored: its sheet comes from its listing.
        drawSheet(sampleSheet(entry));
        this.setActions(null);
      } else {
        const record = await this.book.record(entry.id);
        if (ticket !== this.drawing) return;
        if (record === null) {
          this.showEmpty(date, false, 'Bu kayıt artık bulunmuyor; silinmiş olabilir.');
          return;
        }
        drawSheet(savedSheet(record));
        this.setActions(record);
        if (record.waiting === true) drawUnreadable(unreadable, shortfall, waitingNotice);
      }
      showReport(true);
    } catch (error) {
      if (ticket !== this.drawing) return;
      drawUnreadable([]);
      this.showEmpty(date, false, `Kayıtlar okunamadı: ${messageOf(error)}`);
    }
  }

  private async markMonth(month: CalendarMonth): Promise<void> {
    const entries = await this.book.month(month.year, month.month);
    const prefix = `${month.year}-${String(month.month + 1).padStart(2, '0')}-`;
    for (const date of [...this.recordedDates]) {
      if (date.startsWith(prefix)) this.recordedDates.delete(date);
    }
    for (const entry of entries.shifts) this.recordedDates.add(entry.date);
    // The dots of a sample month are the sample's records, not the user's saved days.
    setTextById(ids.calendarLegend, entries.sample ? 'Örnek kayıt' : 'Kayıtlı gün');
    // A day holding only a shift that cannot be read keeps its dot: opening it names the shift.
    for (const record of entries.unreadable) this.recordedDates.add(record.date);
  }

  private async deleteShown(opener: HTMLElement): Promise<void> {
    const record = this.shownRecord;
    if (record === null) return;
    // "Gündüz (2. kayıt)" when the day holds the shift twice, as the shift list names it.
    const listed = requireById(ids.shiftChoice, HTMLSelectElement).selectedOptions[0]?.textContent;
    const shiftName = listed?.startsWith(record.shift) === true ? listed : record.shift;
    const accepted = await askToConfirm(
      `${formatLongDate(record.date)} · ${shiftName} kaydı silinecek. Bu işlem geri alınamaz; silinen vardiya raporlardan da çıkar.`,
      opener,
    );
    if (!accepted) return;
    try {
      await this.book.remove(record.id);
      await this.show(record.date);
    } catch (error) {
      setTextById(ids.title, `Kayıt silinemedi: ${messageOf(error)}`);
    }
  }
}

export function mountRecordsPage(app: AppContext): MountedPage {
  const page = new RecordsPage(app.records);
  page.mount();
  new RecordsExportDialog(app.records, () => requireById(ids.date, HTMLInputElement).value).wire();
  app.answerRecordRequests((date, id) => page.show(date, id));
  return { start: () => page.start() };
}
