// Pure pieces of the asset-table generator: what a file is, how its script hashes read, and
// how the C++ index names it.
import { createHash } from 'node:crypto';

export const PAGE_PATHS = ['/index.html', '/notification-service.html', '/notification.html', '/call-mini.html'];

const MIME_TYPES = {
  html: 'text/html', js: 'text/javascript', mjs: 'text/javascript', cjs: 'text/javascript',
  css: 'text/css', json: 'application/json', map: 'application/json', txt: 'text/plain',
  svg: 'image/svg+xml', png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', gif: 'image/gif',
  webp: 'image/webp', ico: 'image/x-icon', avif: 'image/avif', woff: 'font/woff', woff2: 'font/woff2',
  ttf: 'font/ttf', otf: 'font/otf', mp3: 'audio/mpeg', ogg: 'audio/ogg', wav: 'audio/wav',
  wasm: 'application/wasm', bcmap: 'application/octet-stream', pfb: 'application/octet-stream',
};

export function mimeType(path) {
  const ext = path.slice(path.lastIndexOf('.') + 1).toLowerCase();
  return MIME_TYPES[ext] ?? 'application/octet-stream';
}

export function isScript(path) {
  return /\.(m|c)?js$/i.test(path);
}

// The content-policy hash source of a text or byte sequence.
export function hashSource(bytes) {
  return `'sha256-${createHash('sha256').update(bytes).digest('base64')}'`;
}

// The exact text between the start and end tag of every script element without a src.
export function inlineScripts(html) {
  const scripts = [];
  const element = /<script\b([^>]*)>([\s\S]*?)<\/script\s*>/gi;
  for (const match of html.matchAll(element)) {
    if (/\ssrc\s*=/i.test(` ${match[1]}`)) continue;
    scripts.push(match[2]);
  }
  return scripts;
}

// A C++ narrow string literal holding exactly these UTF-8 bytes.
export function cppString(text) {
  let out = '"';
  for (const byte of Buffer.from(text, 'utf8')) {
    const printable = byte >= 0x20 && byte < 0x7f && byte !== 0x22 && byte !== 0x5c && byte !== 0x3f;
    out += printable ? String.fromCharCode(byte) : `\\${byte.toString(8).padStart(3, '0')}`;
  }
  return `${out}"`;
}
