import { byId } from '../dom';
import { firmName } from '../settings/firmName';
import {
  headerText,
  monthSubject,
  printDateText,
  printFileName,
  recordSubject,
  yearSubject,
  type PrintSubject,
} from './printText';
import { getCurrentPage, pageDefinition } from './sections';

// What goes on paper above a printed page: the firm, what is printed and for when, and the day
// it was printed. The same title and period name the file a print to PDF suggests.

declare global {
  interface Window {
    /** Read by the desktop program when the page asks for a print: the name to offer the file. */
    verimoraPrintName?: () => string;
  }
}

const headerClass = 'print-header';

function fieldValue(id: string): string {
  const field = byId(id);
  return field instanceof HTMLInputElement ? field.value : '';
}

/**
 * A report's period with the plant it shows on a shared server ("2026 · Tüm tesisler"); as it was
 * where no plant choice is offered.
 */
function withPlant(subject: PrintSubject, choiceId: string, selectId: string): PrintSubject {
  const select = byId(selectId);
  if (byId(choiceId)?.hidden !== false || !(select instanceof HTMLSelectElement)) return subject;
  const plant = select.selectedOptions[0]?.textContent ?? '';
  return plant === '' ? subject : { ...subject, period: `${subject.period} · ${plant}` };
}

/** What the page on screen prints, from what it draws now: its report's month or year, its shift. */
export function currentSubject(): PrintSubject {
  const pageId = getCurrentPage();
  if (pageId === 'trackingMonthlyContent') {
    return byId('yearlyReportView')?.hidden === false
      ? withPlant(yearSubject(fieldValue('yearlyResultYear')), 'yearlyPlantChoice', 'yearlyPlant')
      : withPlant(
          monthSubject(fieldValue('monthlyResultMonth')),
          'monthlyPlantChoice',
          'monthlyPlant',
        );
  }
  if (pageId === 'trackingResultsContent') {
    // The shift's own heading and shift, drawn together; the date field runs ahead while the
    // next day is still loading.
    if (byId('dailyResultReport')?.hidden === false) {
      return recordSubject(
        byId('dailyResultHeading')?.textContent ?? '',
        byId('resultShift')?.textContent ?? '',
      );
    }
    return recordSubject(fieldValue('dailyResultDate'), '');
  }
  return { title: pageDefinition(pageId)?.tab.label ?? '', period: '' };
}

function part(className: string, text: string): HTMLElement {
  const element = document.createElement('span');
  element.className = className;
  element.textContent = text;
  return element;
}

/** Puts the header, filled for now, at the top of the page on screen; only print shows it. */
function placeHeader(subject: PrintSubject, at: Date): void {
  const page = byId(getCurrentPage());
  if (page === null) return;
  const header = document.querySelector(`.${headerClass}`) ?? document.createElement('header');
  header.className = headerClass;
  header.setAttribute('aria-label', headerText(firmName(), subject, at));
  const line = document.createElement('div');
  line.className = 'print-header-line';
  line.append(
    part('print-header-firm', firmName()),
    part('print-header-date', `Yazdırma tarihi ${printDateText(at)}`),
  );
  const title = document.createElement('div');
  title.className = 'print-header-title';
  title.append(part('print-header-name', subject.title));
  if (subject.period !== '') title.append(part('print-header-period', subject.period));
  header.replaceChildren(line, title);
  if (page.firstElementChild !== header) page.prepend(header);
}

let titleBeforePrint: string | null = null;

/**
 * Readies the page for paper: the header on top and the document titled as the file should be
 * named. Safe to call again before the print ends; `endPrint` undoes the title.
 */
export function preparePrint(at: Date = new Date()): void {
  // The scenario comparison prints its own dialog, titled by itself.
  if (document.body.classList.contains('printing-comparison')) return;
  const subject = currentSubject();
  placeHeader(subject, at);
  titleBeforePrint ??= document.title;
  document.title = printFileName(subject);
}

export function endPrint(): void {
  if (titleBeforePrint === null) return;
  document.title = titleBeforePrint;
  titleBeforePrint = null;
}

// Paper's own font (print.css) loads ahead: an engine prints at once, with whatever it has.
const printFonts = ["400 1em 'Verimora Print'", "700 1em 'Verimora Print'"];
let printFontsLoaded: Promise<unknown> | null = null;

function loadPrintFonts(): Promise<unknown> {
  printFontsLoaded ??= Promise.all(printFonts.map((font) => document.fonts.load(font))).catch(
    () => undefined,
  );
  return printFontsLoaded;
}

/** A print started anywhere (a print button, the browser's own Ctrl+P) readies the page first. */
export function wirePrinting(): void {
  void loadPrintFonts();
  window.addEventListener('beforeprint', () => {
    preparePrint();
  });
  window.addEventListener('afterprint', endPrint);
  window.verimoraPrintName = () => printFileName(currentSubject());
}

/** What a print button does: ready the page, then ask the engine for the print. */
export async function printPage(): Promise<void> {
  await loadPrintFonts();
  preparePrint();
  window.print();
  // Where the engine keeps its dialog open past this call (the desktop program), the program has
  // asked the page for the file's name; where it never reports the end, the title comes back here.
  endPrint();
}
