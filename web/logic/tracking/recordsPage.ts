// Filled in with the page; the start-up sequence already calls these.

/** Wires the page's controls once, at start-up. */
export function wireRecordsPage(): void {
  return;
}

/** Redraws the page for the shared selection. */
export function renderRecord(): void {
  return;
}
