import { showSection } from '../frame/navigation';
import { wireConfirmDialog } from './confirmDialog';
import { startDailyEntryPage } from './dailyEntryPage';
import { renderMonthly, wireMonthlyReport } from './monthlyReport';
import { RecordBook } from './recordBook';
import { renderRecord, showRecordForDate, wireRecordsPage } from './recordsPage';
import { wireSampleBanner } from './sampleBanner';
import { savedRecordStore } from './savedRecordStore';
import { renderYearly, wireYearlyReport } from './yearlyReport';

// One book for every tracking page: the sample year and the shifts saved on this device.
let book: RecordBook | null = null;

function recordBook(): RecordBook {
  book ??= new RecordBook(savedRecordStore());
  return book;
}

/** Wires the tracking pages' controls; part of wiring the frame at start-up. */
export function wireTrackingPages(): void {
  const records = recordBook();
  wireConfirmDialog();
  wireSampleBanner();
  wireRecordsPage(records);
  wireMonthlyReport(records);
  wireYearlyReport(records);
}

/**
 * Starts the tracking pages: the daily entry, then the current record, the monthly and the
 * yearly report for the initial selection.
 */
export async function startTrackingPages(): Promise<void> {
  await startDailyEntryPage(recordBook(), (date, id) => {
    void showRecordForDate(date, id);
    showSection('trackingResultsContent');
  });
  await Promise.all([renderRecord(), renderMonthly(), renderYearly()]);
}

/** Reads the saved shifts again everywhere they are shown, after the host replaced its database. */
export function forgetSavedRecords(): void {
  recordBook().reload();
}
