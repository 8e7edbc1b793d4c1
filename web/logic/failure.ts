/** What went wrong, as the text to show: an Error's message, or the value itself. */
export function messageOf(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}
