import wholeChickenMenuImage from '../../assets/whole-chicken-menu.png';
import backlessHelp from '../../pages/help/backless.html?partial';
import dailyHelp from '../../pages/help/daily.html?partial';
import operationHelp from '../../pages/help/operation.html?partial';
import recordsHelp from '../../pages/help/records.html?partial';
import reportsHelp from '../../pages/help/reports.html?partial';
import wholeHelp from '../../pages/help/whole.html?partial';
import recordsTemplate from '../../pages/records.html?partial';
import reportsTemplate from '../../pages/reports.html?partial';
import { backlessBreastTemplate } from '../costing/backlessBreast.template';
import { mountBacklessBreastPage } from '../costing/backlessBreastPage';
import { monthlyOperationTemplate } from '../costing/monthlyOperation.template';
import { mountMonthlyOperationPage } from '../costing/monthlyOperationPage';
import { wholeChickenTemplate } from '../costing/wholeChicken.template';
import { mountWholeChickenPage } from '../costing/wholeChickenPage';
import { dailyEntryTemplate } from '../tracking/dailyEntry.template';
import { mountDailyEntryPage } from '../tracking/dailyEntryPage';
import { mountRecordsPage } from '../tracking/recordsPage';
import { mountReportsPage } from '../tracking/reportsPage';
import type { HelpTopic, PageDefinition, PageId } from './context';

// Every page of the program, in menu order. Navigation tabs, page sections, the start-page
// choices, the guide's topics and the start-up order all come from this list. Only the
// application root imports it; the frame and the pages know pages by the contract in context.ts.

function lineIcon(paths: string): string {
  return `<svg class="icon" xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true" focusable="false">${paths}</svg>`;
}

export const pageList = [
  {
    id: 'system1Content',
    group: 'management',
    tab: {
      id: 'module1Tab',
      label: 'Bütün Piliç',
      icon: `<img class="nav-tab-image" src="${wholeChickenMenuImage}" alt="" width="21" height="14" />`,
    },
    help: { topic: 'whole', article: wholeHelp },
    startChoice: { value: '1', text: "Bütün Piliç'i aç" },
    template: wholeChickenTemplate,
    mount: mountWholeChickenPage,
  },
  {
    id: 'system2Content',
    group: 'management',
    tab: {
      id: 'module2Tab',
      label: 'Sırtsız Göğüs',
      icon: lineIcon(
        '<path d="M12 6.8C10.5 4.9 7.5 4.3 5.4 5.4 3 6.7 2.5 9.8 3.7 12.7 5.2 16.3 8.7 19 12 19.8 15.3 19 18.8 16.3 20.3 12.7 21.5 9.8 21 6.7 18.6 5.4 16.5 4.3 13.5 4.9 12 6.8Z" /><path d="M12 6.8v13" /><path d="M8.8 9c-1 2.3-.7 4.8.9 6.8M15.2 9c1 2.3.7 4.8-.9 6.8" />',
      ),
    },
    help: { topic: 'backless', article: backlessHelp },
    startChoice: { value: '2', text: "Sırtsız Göğüs'ü aç" },
    template: backlessBreastTemplate,
    mount: mountBacklessBreastPage,
  },
  {
    id: 'system3Content',
    group: 'management',
    tab: {
      id: 'module3Tab',
      label: 'Aylık Operasyon',
      icon: lineIcon(
        '<rect x="3.5" y="5" width="17" height="15.5" rx="2.5" /><path d="M8 3v4M16 3v4M3.5 10h17" /><path d="M8 17.5v-1.5M12 17.5v-3.5M16 17.5v-5" />',
      ),
    },
    help: { topic: 'operation', article: operationHelp },
    startChoice: { value: '3', text: "Aylık Operasyon'u aç" },
    template: monthlyOperationTemplate,
    mount: mountMonthlyOperationPage,
  },
  {
    id: 'trackingEntryContent',
    group: 'tracking',
    tab: {
      id: 'trackingEntryTab',
      label: 'Günlük Veri Girişi',
      icon: lineIcon(
        '<path d="M15.5 5.5H17a2 2 0 0 1 2 2V10M8.5 5.5H7a2 2 0 0 0-2 2V19a2 2 0 0 0 2 2h3.5" /><rect x="8.5" y="3.5" width="7" height="3.5" rx="1" /><path d="M8.5 11h6M8.5 14.5h3" /><path d="M19.4 12.1l2 2-6.4 6.4-2.7.7.7-2.7z" />',
      ),
    },
    help: { topic: 'daily', article: dailyHelp },
    template: dailyEntryTemplate,
    mount: mountDailyEntryPage,
  },
  {
    id: 'trackingResultsContent',
    group: 'tracking',
    tab: {
      id: 'trackingResultsTab',
      label: 'Kayıtlar',
      icon: lineIcon(
        '<path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z" /><path d="M14 3v5h5" /><path d="M8.5 12h.01M11.5 12H16M8.5 15.5h.01M11.5 15.5H16M8.5 19h.01M11.5 19H14" />',
      ),
    },
    help: { topic: 'records', article: recordsHelp },
    template: recordsTemplate,
    mount: mountRecordsPage,
  },
  {
    id: 'trackingMonthlyContent',
    group: 'tracking',
    tab: {
      id: 'trackingMonthlyTab',
      label: 'Raporlar',
      icon: lineIcon('<path d="M4 4v16h16" /><path d="M8.5 16.5V13M12.5 16.5V9M16.5 16.5V6.5" />'),
      subnavId: 'trackingReportSubnav',
      subnavLabel: 'Rapor türü',
      subtabs: [
        {
          id: 'monthlyReportTab',
          label: 'Aylık Rapor',
          view: 'monthly',
          viewId: 'monthlyReportView',
        },
        {
          id: 'yearlyReportTab',
          label: 'Yıllık Rapor',
          view: 'yearly',
          viewId: 'yearlyReportView',
        },
      ],
    },
    help: { topic: 'reports', article: reportsHelp },
    template: reportsTemplate,
    mount: mountReportsPage,
  },
] as const satisfies readonly PageDefinition[];

// The list holds every page and every guide topic the contract names.
type Listed = (typeof pageList)[number];
export const everyPageListed: [PageId, HelpTopic] extends [Listed['id'], Listed['help']['topic']]
  ? true
  : never = true;
