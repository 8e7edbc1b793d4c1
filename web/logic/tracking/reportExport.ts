import { messageOf } from '../failure';
import { requireById } from '../dom';
import { onSectionShown } from '../frame/navigation';
import { exportOutcomeText, exportTable, type ExportFormat } from '../exportChannel';
import { monthNames } from '../formats';
import { shiftsExportTable, yearExportTable } from './exportTables';
import type { RecordBook } from '../records/recordBook';
import type { ReportSelection } from './selection';
import { monthFacts } from './yearlyFigures';
import { allPlantsText } from './plantChoice';

/**
 * The reports page's export buttons: the monthly view exports its month's shifts, the yearly
 * view its twelve months and the year's total, whichever of the two is on screen.
 */
export function wireReportExport(records: RecordBook, selection: ReportSelection): void {
  const status = requireById('reportExportStatus');
  const buttons = [
    requireById('reportExportXlsxBtn', HTMLButtonElement),
    requireById('reportExportCsvBtn', HTMLButtonElement),
  ];
  const yearlyShown = (): boolean => requireById('monthlyReportView').hidden === true;
  // The line speaks of the view that exported; the other view of the page does not keep it.
  let saidFor: boolean | null = null;
  onSectionShown(() => {
    if (saidFor !== null && saidFor !== yearlyShown()) {
      status.textContent = '';
      saidFor = null;
    }
  });
  const run = async (format: ExportFormat): Promise<void> => {
    for (const button of buttons) button.disabled = true;
    status.textContent = 'Dosya hazırlanıyor…';
    const yearly = yearlyShown();
    saidFor = yearly;
    try {
      let outcome;
      // On a shared server the files name the plant of every row.
      const plant = await records.sharedPlant();
      const plants = plant === null ? 'this' : selection.plants();
      if (yearly) {
        const year = selection.year();
        const everyPlant = plants === 'all' ? await records.plantsYear(year) : null;
        const months = monthFacts(everyPlant?.months ?? (await records.year(year)));
        const shared =
          plant === null
            ? undefined
            : everyPlant === null
              ? { plant }
              : { plant: allPlantsText, plants: everyPlant.plants };
        outcome = await exportTable(
          { ...yearExportTable(year, months, shared), title: `${year} Yıllık Rapor` },
          format,
          `Verimora ${year} yıllık rapor`,
        );
      } else {
        const year = selection.monthYear();
        const month = selection.month();
        const { shifts } = await records.month(year, month, plants);
        const name = `${monthNames[month] ?? ''} ${year}`;
        outcome = await exportTable(
          {
            ...shiftsExportTable(name, shifts, plant !== null),
            title: `${name} Vardiyaları`,
          },
          format,
          `Verimora ${name} vardiyaları`,
        );
      }
      status.textContent = exportOutcomeText(outcome);
    } catch (failure) {
      status.textContent = `Dışa aktarılamadı: ${messageOf(failure)}`;
    } finally {
      for (const button of buttons) button.disabled = false;
    }
  };
  buttons[0]?.addEventListener('click', () => {
    void run('xlsx');
  });
  buttons[1]?.addEventListener('click', () => {
    void run('csv');
  });
}
