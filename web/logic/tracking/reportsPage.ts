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
  monthly.mount();
  yearly.mount();
  wireReportExport(app.records, selection);
  return {
    start: async () => {
      await Promise.all([monthly.render(), yearly.render()]);
    },
  };
}
