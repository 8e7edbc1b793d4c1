import type { StandardsState } from '../costing/standards';
import type { StandardEditWarning } from '../costing/standardWarning';
import type { ReportView } from '../frame/sections';
import type { KeptValues } from '../keptValues';
import type { RecordBook } from '../tracking/recordBook';
import type { PageId } from './pages';

/** What the application root hands each page: the shared state and the ways to other pages. */
export interface AppContext {
  /** The page's kept values and settings. */
  readonly keptValues: KeptValues;
  readonly standards: StandardsState;
  /** Asks once per edit session before a standard production value changes. */
  readonly standardWarning: StandardEditWarning;
  readonly records: RecordBook;
  showPage(pageId: PageId, reportView?: ReportView): void;
  /** Shows one saved shift of a day on the records page. */
  openRecord(date: string, id?: string): void;
  /** How the records page shows a shift when another page asks for one. */
  answerRecordRequests(show: (date: string, id?: string) => Promise<void>): void;
}

/** A mounted page; `start` fills it once the standards are loaded. */
export interface MountedPage {
  readonly start?: () => Promise<void>;
}
