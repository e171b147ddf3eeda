/// <reference types="vitest/config" />
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import tailwindcss from '@tailwindcss/vite';
import react from '@vitejs/plugin-react';
import { defineConfig, type Plugin } from 'vite';

const root = import.meta.dirname;
const pages = ['index', 'notification-service', 'notification', 'call-mini'];

// Files that come from npm packages and are served as they are, under their own names: the
// pages ask for them by path and nothing may be fetched from the internet.
const vazirmatn = dirname(createRequire(import.meta.url).resolve('vazirmatn/package.json'));
const faces = join(vazirmatn, 'misc/Farsi-Digits/fonts/webfonts');
const packagedFiles: Record<string, string> = {
  'assets/fonts/Vazirmatn-FD-Regular.woff2': join(faces, 'Vazirmatn-FD-Regular.woff2'),
  'assets/fonts/Vazirmatn-FD-Medium.woff2': join(faces, 'Vazirmatn-FD-Medium.woff2'),
  'assets/fonts/Vazirmatn-FD-Bold.woff2': join(faces, 'Vazirmatn-FD-Bold.woff2'),
  'assets/fonts/OFL.txt': join(vazirmatn, 'OFL.txt'),
};

// The emoji images (Twemoji graphics, CC-BY 4.0, from emoji-datasource-twitter), under their
// padded names and, for the few code points below 0x1000, also under the unpadded names of the
// "twemoji" set, so one folder serves every set name a page asks for.
const emojiPackage = dirname(createRequire(import.meta.url).resolve('emoji-datasource-twitter/package.json'));
const emojiImages = join(emojiPackage, 'img/twitter/64');
for (const name of readdirSync(emojiImages)) {
  const source = join(emojiImages, name);
  packagedFiles[`assets/emoji/64/${name}`] = source;
  const unpadded = name.replace(/(^|-)0+(?=[0-9a-f])/g, '$1');
  if (unpadded !== name) packagedFiles[`assets/emoji/64/${unpadded}`] = source;
}
packagedFiles['assets/emoji/LICENSE.txt'] = join(emojiPackage, 'LICENSE');

// The PDF renderer's worker and decoders, loaded by the page from its own origin.
const pdfjs = dirname(createRequire(import.meta.url).resolve('pdfjs-dist/package.json'));
packagedFiles['pdfjs/pdf.worker.min.js'] = join(pdfjs, 'build/pdf.worker.min.mjs');
packagedFiles['pdfjs/LICENSE'] = join(pdfjs, 'LICENSE');
for (const name of readdirSync(join(pdfjs, 'wasm'))) packagedFiles[`pdfjs/wasm/${name}`] = join(pdfjs, 'wasm', name);

// The drawing editor's fonts, served under the asset path the entry page gives it.
const drawingPackage = resolve(dirname(createRequire(import.meta.url).resolve('@excalidraw/excalidraw')), '../..');
const drawingFonts = join(drawingPackage, 'dist/prod/fonts');
for (const entry of readdirSync(drawingFonts, { recursive: true, withFileTypes: true })) {
  if (!entry.isFile()) continue;
  const source = join(entry.parentPath, entry.name);
  packagedFiles[`excalidraw-assets/fonts/${source.slice(drawingFonts.length + 1)}`] = source;
}
// The editor's Persian family (font id 11) is the bundled Persian face with Persian digits.
packagedFiles['excalidraw-assets/fonts/IranSans/Vazirmatn-FD-Medium.woff2'] = join(faces, 'Vazirmatn-FD-Medium.woff2');
packagedFiles['excalidraw-assets/fonts/IranSans/OFL.txt'] = join(vazirmatn, 'OFL.txt');


const CONTENT_TYPES: Record<string, string> = {
  '.woff2': 'font/woff2',
  '.png': 'image/png',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
};
const contentType = (path: string) => CONTENT_TYPES[path.slice(path.lastIndexOf('.'))] ?? 'text/plain; charset=utf-8';

function packagedFilesPlugin(): Plugin {
  return {
    name: 'qiro-packaged-files',
    configureServer(server) {
      server.middlewares.use((request, response, next) => {
        const source = packagedFiles[(request.url ?? '').split('?')[0]?.replace(/^\//, '') ?? ''];
        if (!source) return next();
        response.setHeader('Content-Type', contentType(source));
        response.end(readFileSync(source));
      });
    },
    generateBundle() {
      for (const [fileName, source] of Object.entries(packagedFiles)) {
        this.emitFile({ type: 'asset', fileName, source: readFileSync(source) });
      }
    },
  };
}

export default defineConfig({
  root,
  plugins: [react(), tailwindcss(), packagedFilesPlugin()],
  // The editor's readable build carries the project's patch (patches/, applied on install); the
  // application's own build minifies it.
  resolve: { alias: [{ find: /^@excalidraw\/excalidraw$/, replacement: join(drawingPackage, 'dist/dev/index.js') }] },
  server: { host: '127.0.0.1', port: 5151, strictPort: true },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    rolldownOptions: {
      input: Object.fromEntries(pages.map((page) => [page, resolve(root, `${page}.html`)])),
      output: {
        // The shared modules the main page imports at once load as their own preloaded chunks.
        codeSplitting: {
          groups: [
            { name: 'react', test: /node_modules[\\/](react|react-dom|scheduler|react-router)[\\/]/ },
            { name: 'runtime-config', test: /[\\/]app[\\/]runtime[\\/]/ },
            { name: 'api-client', test: /[\\/]app[\\/]api[\\/]/ },
          ],
        },
      },
    },
  },
  test: {
    environment: 'jsdom',
    // Worker threads start a file's document faster than child processes (about a sixth less wall time).
    pool: 'threads',
    setupFiles: ['./test-setup.ts'],
    // Room for the state waits of test-setup.ts on a loaded machine.
    testTimeout: 90_000,
    include: ['{app,desktop,notifications}/**/*.test.{ts,tsx}', '../config/**/*.test.mjs'],
  },
});
