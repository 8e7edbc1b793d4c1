/**
 * Starts the tracking pages on the sample production year: the daily entry,
 * then the current record and the monthly and yearly reports. Returns whether
 * anything was started; their pages are not built yet.
 */
export function startTrackingPages(): boolean {
  return false;
}
