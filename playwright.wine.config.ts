import { defineConfig } from '@playwright/test';
import { join, resolve } from 'node:path';
import baseConfig from './playwright.config';

// The Windows lane: the page served by verimora-serve.exe under Wine (scripts/wine-serve), shown in
// the Linux Chromium of the other lanes. scripts/test makes the prefix first (scripts/wine-prefix).
const root = import.meta.dirname;
const prefix = process.env.WINEPREFIX ?? join(root, 'build-windows/wine-prefix');
process.env.WINEPREFIX = prefix;
process.env.WINEDEBUG ??= '-all';
process.env.VERIMORA_SERVE ??= resolve(root, 'scripts/wine-serve');
process.env.VERIMORA_WINE_PROFILE ??= join(prefix, 'drive_c/users/Ağaç Üzüm Şişe');
process.env.VERIMORA_DATA_ROOT ??= join(process.env.VERIMORA_WINE_PROFILE, 'AppData/Local');

export default defineConfig({
  ...baseConfig,
  testDir: 'web/tests/wine',
  outputDir: 'test-results/wine',
  // A Windows program's start under Wine takes a few seconds more than on Linux.
  timeout: 90_000,
  expect: { timeout: 15_000 },
});
