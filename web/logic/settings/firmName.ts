// The firm's own name as the user set it: the account panel, printouts and exports carry it.

export const defaultFirmName = 'Örnek İşletme';
/** Long enough for a trade name, short enough for a printout's header line. */
export const firmNameMaxLength = 80;

let current = defaultFirmName;
const listeners = new Set<(name: string) => void>();

/** The name as stored text becomes: trimmed, inner runs of spaces made one; empty gives the default. */
export function cleanFirmName(text: unknown): string {
  if (typeof text !== 'string') return defaultFirmName;
  const cleaned = text.replace(/\s+/gu, ' ').trim().slice(0, firmNameMaxLength).trim();
  return cleaned === '' ? defaultFirmName : cleaned;
}

export function firmName(): string {
  return current;
}

export function setFirmName(name: string): void {
  const next = cleanFirmName(name);
  if (next === current) return;
  current = next;
  for (const listener of listeners) listener(next);
}

/** Calls `listener` with the name now and on every change. */
export function followFirmName(listener: (name: string) => void): void {
  listeners.add(listener);
  listener(current);
}
