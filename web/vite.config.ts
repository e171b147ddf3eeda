/// <reference types="vitest/config" />
import { resolve } from 'node:path';
import tailwindcss from '@tailwindcss/vite';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';

const root = import.meta.dirname;
const pages = ['index', 'notification-service', 'notification', 'call-mini'];

export default defineConfig({
  root,
  plugins: [react(), tailwindcss()],
  server: { host: '127.0.0.1', port: 5151, strictPort: true },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    rolldownOptions: {
      input: Object.fromEntries(pages.map((page) => [page, resolve(root, `${page}.html`)])),
    },
  },
  test: {
    environment: 'jsdom',
    setupFiles: ['./test-setup.ts'],
    include: ['{app,desktop,notifications}/**/*.test.{ts,tsx}', '../config/**/*.test.mjs'],
  },
});
