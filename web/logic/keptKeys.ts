/**
 * Every key the page keeps a value under, in one place, with the version of the shape the value
 * has. A change of shape takes the next version, and the reader maps the older ones. Standards
 * carry their version inside the value; the other values are read field by field, with defaults
 * for what is missing, so they grow without one.
 */
export const keptKeys = {
  standardsWorking: 'standards.working',
  standardsSaved: 'standards.saved',
  standardWarningHidden: 'preferences.standardWarningHidden',
  settings: 'preferences.settings',
  lastSection: 'preferences.lastSection',
  onboardingHidden: 'preferences.onboardingHidden',
  dailyEntry: 'daily.entry',
  dataLocation: 'storage.location',
} as const;

export type KeptKey = (typeof keptKeys)[keyof typeof keptKeys];

export const keptVersions: Readonly<Record<KeptKey, number>> = {
  'standards.working': 1,
  'standards.saved': 1,
  'preferences.standardWarningHidden': 1,
  'preferences.settings': 1,
  'preferences.lastSection': 1,
  'preferences.onboardingHidden': 1,
  'daily.entry': 1,
  'storage.location': 1,
};

/** The values a backup carries: the product values. Screen settings stay with the computer. */
export const backupValueKeys = [keptKeys.standardsWorking, keptKeys.standardsSaved] as const;
