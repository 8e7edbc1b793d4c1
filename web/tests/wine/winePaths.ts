// Where the Windows lane's Wine prefix keeps things (playwright.wine.config.ts sets them), and how
// Wine names a Linux path.
import { join } from 'node:path';

const prefix = process.env.WINEPREFIX ?? '';
/** The Windows user's profile folder, C:\users\Ağaç Üzüm Şişe, as a Linux path. */
export const profile = process.env.VERIMORA_WINE_PROFILE ?? '';
/** Its %LOCALAPPDATA%, where the tests' data folders go. */
export const dataRoot = process.env.VERIMORA_DATA_ROOT ?? '';

/** How Wine names a Linux path: under the prefix's C: drive as C:\…, elsewhere as Z:\…. */
export function windowsPath(path: string): string {
  const driveC = join(prefix, 'drive_c');
  const named = path.startsWith(`${driveC}/`) ? `C:${path.slice(driveC.length)}` : `Z:${path}`;
  return named.replaceAll('/', '\\');
}
