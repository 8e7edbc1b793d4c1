import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

const webRoot = fileURLToPath(new URL('./web', import.meta.url));

/**
 * The start page is one document, but each large page keeps its markup in its own file under
 * web/pages/, pulled in where `<!--#include pages/NAME.html -->` stands (a script that must run
 * inline can be pulled in the same way). Paths stay inside web/.
 */
function includePartials(): Plugin {
  const marker = /<!--#include ([A-Za-z0-9_/.-]+\.(?:html|js)) -->/g;
  const expand = (text: string, depth: number): string =>
    text.replace(marker, (_match, path: string) => {
      const file = resolve(webRoot, path);
      if (!file.startsWith(webRoot)) throw new Error(`Include outside web/: ${path}`);
      if (depth > 4) throw new Error(`Includes nested too deep at ${path}`);
      return expand(readFileSync(file, 'utf8'), depth + 1);
    });
  return {
    name: 'verimora-include-partials',
    enforce: 'pre',
    transformIndexHtml: {
      order: 'pre',
      handler(html) {
        return expand(html, 0);
      },
    },
    // A page's markup file imported as `pages/NAME.html?partial` is its text, includes expanded.
    load(id) {
      const [file, query] = id.split('?');
      if (query !== 'partial' || file?.endsWith('.html') !== true) return null;
      if (!resolve(file).startsWith(webRoot)) throw new Error(`Partial outside web/: ${file}`);
      return `export default ${JSON.stringify(expand(readFileSync(file, 'utf8'), 1))};`;
    },
  };
}

/**
 * The version is set once, in CMakeLists.txt; CMake hands it to the build, and a build or test
 * run without CMake reads it from the same line.
 */
function projectVersion(): string {
  const fromCmake = process.env.VERIMORA_VERSION;
  if (fromCmake !== undefined && fromCmake !== '') return fromCmake;
  const cmakeLists = readFileSync(new URL('./CMakeLists.txt', import.meta.url), 'utf8');
  const match = /^project\(\S+ VERSION (\d+\.\d+\.\d+)\b/m.exec(cmakeLists);
  if (match?.[1] === undefined) throw new Error('No project version in CMakeLists.txt');
  return match[1];
}

/** Build-time settings handed to the page; see web/logic/config.ts for the page side. */
const buildSettings = {
  version: projectVersion(),
  productPageUrl: settingFromEnv(
    'VERIMORA_PRODUCT_PAGE_URL',
    'https://verimora.example/verimora-pro',
  ),
  feedbackBaseUrl: settingFromEnv('VERIMORA_FEEDBACK_BASE_URL', 'https://verimora.example'),
  supportEmail: settingFromEnv('VERIMORA_SUPPORT_EMAIL', 'destek@verimora.example'),
  rightsNotice: settingFromEnv('VERIMORA_RIGHTS_NOTICE', '© 2026 Verimora. Tüm hakları saklıdır.'),
};

for (const [key, value] of Object.entries(buildSettings)) {
  if ((key === 'productPageUrl' || key === 'feedbackBaseUrl') && !value.startsWith('https://')) {
    throw new Error(`${key} must be a secure (https://) address, got "${value}"`);
  }
}

// An empty value counts as unset so that an empty CMake cache variable keeps the default.
function settingFromEnv(name: string, fallback: string): string {
  const value = process.env[name];
  return value === undefined || value === '' ? fallback : value;
}

/**
 * `npm run dev` serves the page from its sources with the host of a running `verimora-serve`
 * (VERIMORA_SERVE_URL, by default http://127.0.0.1:8080): the server's own bridge script goes into
 * the page, and the bridge's requests go through to the server as if the page came from it, since
 * the server answers only pages of its own origin.
 */
const serveUrl = new URL(settingFromEnv('VERIMORA_SERVE_URL', 'http://127.0.0.1:8080'));
if (serveUrl.hostname !== '127.0.0.1' && serveUrl.hostname !== 'localhost') {
  throw new Error(`VERIMORA_SERVE_URL must be a loopback address, got "${serveUrl.href}"`);
}

function serveBridge(): Plugin {
  return {
    name: 'verimora-serve-bridge',
    apply: 'serve',
    // The pass-through stands in for the page's own origin, so it takes only the dev page's own
    // requests: another site open in the same browser must not reach the host through it.
    configureServer(server) {
      server.middlewares.use('/__host', (request, response, next) => {
        const host = request.headers.host ?? '';
        if (request.headers.origin === `http://${host}`) {
          next();
          return;
        }
        response.statusCode = 403;
        response.end();
      });
    },
    transformIndexHtml: {
      order: 'post',
      async handler(html) {
        let served: string;
        try {
          served = await (await fetch(serveUrl)).text();
        } catch {
          throw new Error(
            `verimora-serve answers nowhere at ${serveUrl.href}: start it first (scripts/serve)`,
          );
        }
        const bridge = [...served.matchAll(/<script>([\s\S]*?)<\/script>/g)].find((match) =>
          match[1]?.includes('verimoraHost'),
        )?.[1];
        if (bridge === undefined) throw new Error(`No bridge in the page of ${serveUrl.href}`);
        return html.replace('<head>', `<head><script>${bridge}</script>`);
      },
    },
  };
}

// Every emitted file is `<stem>-<8-character hash>.<ext>`, which the page store expects.
const hashedName = 'assets/[name]-[hash:8]';

export default defineConfig({
  root: webRoot,
  plugins: [includePartials(), serveBridge()],
  base: './',
  publicDir: false,
  define: {
    __VERIMORA_VERSION__: JSON.stringify(buildSettings.version),
    __VERIMORA_PRODUCT_PAGE_URL__: JSON.stringify(buildSettings.productPageUrl),
    __VERIMORA_FEEDBACK_BASE_URL__: JSON.stringify(buildSettings.feedbackBaseUrl),
    __VERIMORA_SUPPORT_EMAIL__: JSON.stringify(buildSettings.supportEmail),
    __VERIMORA_RIGHTS_NOTICE__: JSON.stringify(buildSettings.rightsNotice),
  },
  build: {
    outDir: fileURLToPath(new URL('./build/web-dist', import.meta.url)),
    emptyOutDir: true,
    assetsDir: 'assets',
    // Images stay separate files so the page store holds each one as its own entry.
    assetsInlineLimit: 0,
    target: 'es2022',
    sourcemap: false,
    // One module and no split chunks: the preload polyfill would only add bytes.
    modulePreload: { polyfill: false },
    rolldownOptions: {
      output: {
        entryFileNames: `${hashedName}.js`,
        chunkFileNames: `${hashedName}.js`,
        assetFileNames: `${hashedName}[extname]`,
      },
    },
  },
  server: {
    host: '127.0.0.1',
    proxy: {
      '/__host': {
        target: serveUrl.origin,
        changeOrigin: true,
        headers: { Origin: serveUrl.origin },
      },
    },
  },
  test: {
    include: ['logic/**/*.test.ts', 'tests/*.test.ts'],
    environment: 'node',
  },
});
