/** The feedback form's rules that need no page: request body, counter and answer reading. */

export const FEEDBACK_MAX_LENGTH = 4000;
export const FEEDBACK_MIN_LENGTH = 10;

export const feedbackCategories = ['bug', 'suggestion', 'other'] as const;
export type FeedbackCategory = (typeof feedbackCategories)[number];

export interface FeedbackFields {
  readonly category: string;
  readonly message: string;
  readonly email: string;
  readonly website: string;
  /** Text of the page's first version label, as shown. */
  readonly versionLabel: string;
}

export interface FeedbackBody {
  readonly category: FeedbackCategory;
  readonly message: string;
  readonly email: string;
  readonly website: string;
  readonly appVersion: string;
}

export function isFeedbackCategory(value: string): value is FeedbackCategory {
  return (feedbackCategories as readonly string[]).includes(value);
}

/** The request body, members in the order the service documents. */
export function buildFeedbackBody(fields: FeedbackFields): FeedbackBody {
  return {
    category: isFeedbackCategory(fields.category) ? fields.category : 'bug',
    message: fields.message.trim(),
    email: fields.email.trim(),
    // Sent untouched so the service sees exactly what an automated sender typed.
    website: fields.website,
    appVersion: fields.versionLabel.trim().slice(-50),
  };
}

export function feedbackEndpoint(baseUrl: string): string {
  return `${baseUrl.replace(/\/+$/, '')}/api/feedback`;
}

/** Counts the message as typed, spaces at both ends included. */
export function feedbackCounterText(message: string): string {
  return `${String(message.length)} / ${String(FEEDBACK_MAX_LENGTH)}`;
}

/** A success needs both a success status and a body that parses as JSON. */
export function isFeedbackAccepted(statusOk: boolean, bodyText: string): boolean {
  if (!statusOk) return false;
  try {
    JSON.parse(bodyText);
    return true;
  } catch {
    return false;
  }
}
