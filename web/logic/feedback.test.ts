import { describe, expect, it } from 'vitest';
import {
  buildFeedbackBody,
  feedbackCounterText,
  feedbackEndpoint,
  isFeedbackAccepted,
} from './feedback';

describe('feedback request', () => {
  it('trims message and address, keeps the trap field and orders the members', () => {
    const body = buildFeedbackBody({
      category: 'suggestion',
      message: '  a  ',
      email: ' ali@firma.com ',
      website: ' x ',
      versionLabel: '  Sürüm 1.2.22 ',
    });
    expect(JSON.stringify(body)).toBe(
      '{"category":"suggestion","message":"a","email":"ali@firma.com","website":" x ","appVersion":"Sürüm 1.2.22"}',
    );
  });

  it('keeps only the last 50 characters of the version label', () => {
    const label = `${'x'.repeat(60)}Sürüm 1.2.22`;
    const body = buildFeedbackBody({
      category: 'other',
      message: '',
      email: '',
      website: '',
      versionLabel: label,
    });
    expect(body.appVersion).toHaveLength(50);
    expect(body.appVersion.endsWith('Sürüm 1.2.22')).toBe(true);
  });

  it('sends ten spaces as empty text and counts what was typed', () => {
    expect(
      buildFeedbackBody({
        category: 'bug',
        message: ' '.repeat(10),
        email: '',
        website: '',
        versionLabel: '',
      }).message,
    ).toBe('');
    expect(feedbackCounterText('  a')).toBe('3 / 4000');
  });

  it('builds the address under the service base', () => {
    expect(feedbackEndpoint('https://verimora.example/')).toBe(
      'https://verimora.example/api/feedback',
    );
  });

  it('accepts only a success status with a JSON body', () => {
    expect(isFeedbackAccepted(true, '{"ok":true}')).toBe(true);
    expect(isFeedbackAccepted(true, '<html>ok</html>')).toBe(false);
    expect(isFeedbackAccepted(false, '{"error":"x"}')).toBe(false);
  });
});
