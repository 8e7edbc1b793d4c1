import { defineConfig } from '@playwright/test';

// Debian's Chromium is used as installed; Playwright never downloads a browser here.
process.env.PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD ??= '1';

export default defineConfig({
  testDir: 'web/tests/e2e',
  outputDir: 'test-results',
  forbidOnly: Boolean(process.env.CI),
  retries: 0,
  reporter: process.env.CI ? 'list' : [['list'], ['html', { open: 'never' }]],
  use: {
    browserName: 'chromium',
    viewport: { width: 1440, height: 900 },
    locale: 'tr-TR',
    trace: 'retain-on-failure',
    launchOptions: {
      executablePath: process.env.VERIMORA_CHROMIUM ?? '/usr/bin/chromium',
      // Running as root needs --no-sandbox; the network flags keep Chromium off the closed network.
      args: [
        '--headless',
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
    },
  },
});
