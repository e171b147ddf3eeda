// Serves a built web application beside the API, so that a page opened on the service's own
// origin derives its configuration from the address and discovers the demo organisation there.
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import type { Reply } from '../replies.ts';

const MIME: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.ico': 'image/x-icon',
  '.woff2': 'font/woff2',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain; charset=utf-8',
  '.mp3': 'audio/mpeg',
};

// The build names its scripts, styles and fonts after their content: such a file never changes,
// and a browser keeps it between visits as a static host lets it. Everything else (the pages, the
// unhashed public files) is asked for again each time.
const HASHED_BUILD_FILE = /^\/assets\/[^/]+-[A-Za-z0-9_-]{8}\.(js|css|woff2)$/;
const IMMUTABLE = { 'Cache-Control': 'public, max-age=31536000, immutable' };

// Null when the path names no file; paths without an extension are the application's routes.
export async function webAppFile(root: string, pathname: string): Promise<Reply | null> {
  const base = resolve(root);
  let relative: string;
  try {
    relative = normalize(decodeURIComponent(pathname));
  } catch {
    return null;
  }
  if (relative === sep || relative === '/' || extname(relative) === '') relative = '/index.html';
  const file = join(base, relative);
  if (!file.startsWith(base + sep)) return null;
  try {
    if (!(await stat(file)).isFile()) return null;
    const reply: Reply = { status: 200, body: await readFile(file), contentType: MIME[extname(file)] ?? 'application/octet-stream' };
    if (HASHED_BUILD_FILE.test(relative)) reply.headers = IMMUTABLE;
    return reply;
  } catch {
    return null;
  }
}
