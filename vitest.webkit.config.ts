import { defineConfig } from 'vitest/config';

// The WebKit lane: browser flows in WebKitGTK's MiniBrowser, one window at a time.
export default defineConfig({
  test: {
    include: ['web/tests/webkit/**/*.webkit.ts'],
    environment: 'node',
    fileParallelism: false,
    sequence: { concurrent: false },
    testTimeout: 120_000,
    hookTimeout: 60_000,
    teardownTimeout: 30_000,
  },
});
