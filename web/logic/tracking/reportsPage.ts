import { parseIsoDate } from './calendarGrid';
import type { AppContext, MountedPage } from '../app/context';
import { MonthlyReport } from './monthlyReport';
import { wireReportExport } from './reportExport';
import { wireSampleBanner } from './sampleBanner';
import { ReportSelection } from './selection';
import { YearlyReport } from './yearlyReport';

/** The reports page: the monthly and the yearly report, one shown at a time, and the sample banner. */
export function mountReportsPage(app: AppContext): MountedPage {
  wireSampleBanner();
  const selection = new ReportSelection();
  const monthly = new MonthlyReport(app.records, selection, (date, id) => {
    app.openRecord(date, id);
  });
  const yearly = new YearlyReport(app.records, selection, monthly);
  // One plant choice for both views: either one's change redraws the other.
  monthly.mount(() => void yearly.render());
  yearly.mount();
  wireReportExport(app.records, selection);
  return {
    start: async () => {
      // Opens where the work is: the month and year of the latest saved shift, while one exists.
      const latest = await app.records.latestSaved().catch(() => null);
      const at = latest === null ? null : parseIsoDate(latest.date);
      if (at !== null) {
        selection.setMonth(at.month.month, at.month.year);
        selection.setYear(at.month.year);
      }
      await Promise.all([monthly.render(), yearly.render()]);
    },
  };
}
