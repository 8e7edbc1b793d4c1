import { describe, expect, it } from 'vitest';
import { defaultPreferences, readLastSection, readPreferences, startSection } from './preferences';

describe('readPreferences', () => {
  it.each([
    ['nothing stored', null, defaultPreferences],
    ['not an object', 'large', defaultPreferences],
    [
      'every setting chosen',
      {
        uiScale: 'xxlarge',
        uiZoom: 'zoom125',
        startModule: '3',
        firmName: 'Ağaç Piliç',
        showCustomerAndCrew: true,
      },
      {
        uiScale: 'xxlarge',
        uiZoom: 'zoom125',
        startModule: '3',
        firmName: 'Ağaç Piliç',
        showCustomerAndCrew: true,
      },
    ],
    [
      'unknown values fall back one by one',
      {
        uiScale: 'huge',
        uiZoom: 'zoom108',
        startModule: 3,
        firmName: 7,
        showCustomerAndCrew: 'evet',
      },
      { ...defaultPreferences, uiZoom: 'zoom108' },
    ],
    [
      'settings kept before the firm name existed',
      { uiScale: 'large', uiZoom: 'normal', startModule: 'last' },
      { ...defaultPreferences, uiScale: 'large' },
    ],
    [
      'a name of spaces is no name; runs of spaces and line breaks become one space',
      { firmName: '   ' },
      defaultPreferences,
    ],
    [
      'a tidied name',
      { firmName: ' Ağaç\n  Üzüm ' },
      { ...defaultPreferences, firmName: 'Ağaç Üzüm' },
    ],
  ])('%s', (_name, stored, expected) => {
    expect(readPreferences(stored)).toEqual(expected);
  });
});

describe('startSection', () => {
  const lastReports = readLastSection({
    sectionId: 'trackingMonthlyContent',
    reportView: 'yearly',
  });

  it('opens the page last used, with its report view', () => {
    expect(startSection(defaultPreferences, lastReports)).toEqual({
      sectionId: 'trackingMonthlyContent',
      reportView: 'yearly',
    });
  });

  it('opens the whole chicken page when nothing was used yet or the kept page is unknown', () => {
    const expected = { sectionId: 'system1Content', reportView: 'monthly' };
    expect(startSection(defaultPreferences, null)).toEqual(expected);
    expect(startSection(defaultPreferences, readLastSection({ sectionId: 'nowhere' }))).toEqual(
      expected,
    );
  });

  it.each([
    ['1', 'system1Content'],
    ['2', 'system2Content'],
    ['3', 'system3Content'],
  ] as const)('module %s wins over the page last used', (startModule, sectionId) => {
    expect(startSection({ ...defaultPreferences, startModule }, lastReports)).toEqual({
      sectionId,
      reportView: 'monthly',
    });
  });
});
