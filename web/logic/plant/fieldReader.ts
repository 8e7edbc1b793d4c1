import Big from 'big.js';
import { parseDecimalExact } from '../formats';

/** A field whose text cannot be read, with the name the error line uses for it. */
export interface UnreadableField {
  key: string;
  name: string;
}

/**
 * Reads decimal texts one by one, remembering each that cannot be read; such a field counts as
 * 0 so the reading can go on and name every bad field at once.
 */
export function fieldReader(): {
  read: (text: string | undefined, key: string, name: string) => Big;
  unreadable: UnreadableField[];
} {
  const unreadable: UnreadableField[] = [];
  const read = (text: string | undefined, key: string, name: string): Big => {
    const value = parseDecimalExact(text ?? '');
    if (value === null) {
      unreadable.push({ key, name });
      return new Big(0);
    }
    return value;
  };
  return { read, unreadable };
}
