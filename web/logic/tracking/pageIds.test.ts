import { describe, expect, it } from 'vitest';
import { monthlyFigureIds, monthlyReportIds } from './monthlyReport.ids';
import { yearlyCardIds, yearlyReportIds } from './yearlyReport.ids';
import { correctionIds, recordsIds } from './records.ids';
import recordsMarkup from '../../pages/records.html?partial';
import monthlyMarkup from '../../pages/monthly-report.html?partial';
import yearlyMarkup from '../../pages/yearly-report.html?partial';

// These pages' markup is plain HTML, so a mistyped id would only show as a figure left at "—".
function idsIn(markup: string): string[] {
  return [...markup.matchAll(/\sid="([^"]+)"/g)].map((match) => match[1] ?? '');
}

describe.each([
  ['monthly-report.html', monthlyMarkup, { ...monthlyReportIds, ...monthlyFigureIds }],
  ['yearly-report.html', yearlyMarkup, { ...yearlyReportIds, ...yearlyCardIds }],
  ['records.html', recordsMarkup, { ...recordsIds, ...correctionIds }],
])('%s', (_page, markup, ids) => {
  const defined = idsIn(markup);
  it.each(Object.entries(ids))('defines %s once as #%s', (_name, id) => {
    expect(defined.filter((entry) => entry === id)).toHaveLength(1);
  });
});
