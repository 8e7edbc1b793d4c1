import type { PageId, ReportView, StartChoice } from '../app/context';
import { pageList } from '../app/pages';
import { keptKeys } from '../keptKeys';
import { cleanFirmName, defaultFirmName } from './firmName';

// The user's program settings: what the settings dialog edits and what start-up applies.

export const uiScaleOptions = ['normal', 'comfortable', 'large', 'xlarge', 'xxlarge'] as const;
export const uiZoomOptions = ['normal', 'zoom108', 'zoom116', 'zoom125'] as const;

export type UiScale = (typeof uiScaleOptions)[number];
export type UiZoom = (typeof uiZoomOptions)[number];
/** "last": the page last used; otherwise the start choice of one page. */
export type StartModule = 'last' | StartChoice;

export const startModuleOptions: readonly StartModule[] = [
  'last',
  ...pageList.flatMap((page) => ('startChoice' in page ? [page.startChoice.value] : [])),
];

export interface Preferences {
  uiScale: UiScale;
  uiZoom: UiZoom;
  startModule: StartModule;
  /** Shown in the account panel and carried by printouts and exports. */
  firmName: string;
  /** The daily entry's customer and crew fields and the monthly table's two columns for them. */
  showCustomerAndCrew: boolean;
}

export const defaultPreferences: Readonly<Preferences> = {
  uiScale: 'normal',
  uiZoom: 'normal',
  startModule: 'last',
  firmName: defaultFirmName,
  showCustomerAndCrew: false,
};

export const preferenceKeys = {
  settings: keptKeys.settings,
  lastSection: keptKeys.lastSection,
  onboardingHidden: keptKeys.onboardingHidden,
} as const;

/** Text size factor of each font-size step; layout sizes stay as they are. */
export const fontScaleFactors: Readonly<Record<UiScale, number>> = {
  normal: 1,
  comfortable: 1.07,
  large: 1.14,
  xlarge: 1.22,
  xxlarge: 1.3,
};

export const zoomFactors: Readonly<Record<UiZoom, number>> = {
  normal: 1,
  zoom108: 1.08,
  zoom116: 1.16,
  zoom125: 1.25,
};

/** `value` when it is one of `options`, else `fallback`. */
export function oneOf<T extends string>(options: readonly T[], value: unknown, fallback: T): T {
  return typeof value === 'string' && (options as readonly string[]).includes(value)
    ? (value as T)
    : fallback;
}

/** Reads stored settings; anything missing or unknown takes its default. */
export function readPreferences(stored: unknown): Preferences {
  const value =
    typeof stored === 'object' && stored !== null ? (stored as Record<string, unknown>) : {};
  return {
    uiScale: oneOf(uiScaleOptions, value.uiScale, defaultPreferences.uiScale),
    uiZoom: oneOf(uiZoomOptions, value.uiZoom, defaultPreferences.uiZoom),
    startModule: oneOf(startModuleOptions, value.startModule, defaultPreferences.startModule),
    firmName: cleanFirmName(value.firmName),
    showCustomerAndCrew: value.showCustomerAndCrew === true,
  };
}

export function samePreferences(a: Preferences, b: Preferences): boolean {
  return (
    a.uiScale === b.uiScale &&
    a.uiZoom === b.uiZoom &&
    a.startModule === b.startModule &&
    a.firmName === b.firmName &&
    a.showCustomerAndCrew === b.showCustomerAndCrew
  );
}

/** The page last used, as kept between runs. */
export interface LastSection {
  sectionId: PageId;
  reportView: ReportView;
}

export function readLastSection(stored: unknown): LastSection | null {
  if (typeof stored !== 'object' || stored === null) return null;
  const value = stored as Record<string, unknown>;
  const sectionId = pageList.find((page) => page.id === value.sectionId)?.id;
  if (sectionId === undefined) return null;
  return { sectionId, reportView: value.reportView === 'yearly' ? 'yearly' : 'monthly' };
}

/** The page start-up shows: the chosen management page, or the one last used (whole chicken if none). */
export function startSection(preferences: Preferences, last: LastSection | null): LastSection {
  const chosen = pageList.find(
    (page) => 'startChoice' in page && page.startChoice.value === preferences.startModule,
  );
  if (chosen !== undefined) return { sectionId: chosen.id, reportView: 'monthly' };
  return last ?? { sectionId: pageList[0].id, reportView: 'monthly' };
}
