import type { AppContext, MountedPage } from '../app/context';
import { renderMonthly, wireMonthlyReport } from './monthlyReport';
import { wireSampleBanner } from './sampleBanner';
import { renderYearly, wireYearlyReport } from './yearlyReport';

/** The reports page: the monthly and the yearly report, one shown at a time, and the sample banner. */
export function mountReportsPage(app: AppContext): MountedPage {
  wireSampleBanner();
  wireMonthlyReport(app.records, (date, id) => {
    app.openRecord(date, id);
  });
  wireYearlyReport(app.records);
  return {
    start: async () => {
      await Promise.all([renderMonthly(), renderYearly()]);
    },
  };
}
