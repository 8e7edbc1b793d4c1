import { startDailyEntryPage } from './dailyEntryPage';
import { renderMonthly, wireMonthlyReport } from './monthlyReport';
import { renderRecord, wireRecordsPage } from './recordsPage';
import { renderYearly, wireYearlyReport } from './yearlyReport';

/** Wires the tracking pages' controls; part of wiring the frame at start-up. */
export function wireTrackingPages(): void {
  wireRecordsPage();
  wireMonthlyReport();
  wireYearlyReport();
}

/**
 * Starts the tracking pages on the sample production year: the daily entry,
 * then the current record, the monthly and the yearly report for the initial
 * selection.
 */
export async function startTrackingPages(): Promise<void> {
  await startDailyEntryPage();
  renderRecord();
  renderMonthly();
  renderYearly();
}
