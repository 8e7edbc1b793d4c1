import { formatLongDate, monthNames } from '../formats';

// What a printout is called: the header line above it and the file name a print to PDF offers.

/** What a printout is and the stretch of time it covers ('' when it covers none). */
export interface PrintSubject {
  readonly title: string;
  readonly period: string;
}

/** A yyyy-mm month as the monthly report prints it: "Kasım 2026". */
export function monthSubject(value: string): PrintSubject {
  const match = /^(\d{4})-(\d{2})$/.exec(value);
  const name = match === null ? undefined : monthNames[Number(match[2]) - 1];
  return {
    title: 'Aylık Rapor',
    period: match === null || name === undefined ? value : `${name} ${match[1]}`,
  };
}

export function yearSubject(year: string): PrintSubject {
  return { title: 'Yıllık Rapor', period: year.trim() };
}

/** One day's shift, or the day alone while no shift of it is shown; the day yyyy-mm-dd or as shown. */
export function recordSubject(date: string, shift: string): PrintSubject {
  const day = formatLongDate(date.trim());
  return {
    title: 'Günlük Kayıt',
    period: [day, shift.trim()].filter((part) => part !== '').join(' · '),
  };
}

/** "03.01.2027" */
export function printDateText(at: Date): string {
  const two = (value: number): string => String(value).padStart(2, '0');
  return `${two(at.getDate())}.${two(at.getMonth() + 1)}.${String(at.getFullYear()).padStart(4, '0')}`;
}

/** The line the header reads as: "Örnek İşletme · Aylık Rapor · Kasım 2026 · Yazdırma tarihi 03.01.2027". */
export function headerText(firm: string, subject: PrintSubject, at: Date): string {
  return [firm, subject.title, subject.period, `Yazdırma tarihi ${printDateText(at)}`]
    .filter((part) => part !== '')
    .join(' · ');
}

/**
 * The file name a print to PDF offers, without its extension: "Aylık Rapor Kasım 2026". Characters
 * a file name cannot hold on the user's systems become spaces.
 */
export function printFileName(subject: PrintSubject): string {
  return `${subject.title} ${subject.period}`
    .replace(/[·/\\:*?"<>|]/gu, ' ')
    .replace(/\s+/gu, ' ')
    .trim();
}
