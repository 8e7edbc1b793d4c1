// Filled in with the page; the start-up sequence already calls these.

/** Wires the page's controls once, at start-up. */
export function wireYearlyReport(): void {
  return;
}

/** Redraws the page for the shared selection. */
export function renderYearly(): void {
  return;
}
