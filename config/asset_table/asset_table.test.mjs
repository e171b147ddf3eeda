import { createHash } from 'node:crypto';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { describe, expect, it } from 'vitest';
import { listFiles } from './asset_files.mjs';
import { cppString, hashSource, inlineScripts, isScript, mimeType } from './asset_table.mjs';

describe('inline scripts of a page', () => {
  it.each([
    ['a classic inline script', '<script>a=1</script>', ['a=1']],
    ['attributes without src', '<script type="text/javascript" nonce="x">b()</script>', ['b()']],
    ['an external script is no inline script', '<script type="module" src="/x.js"></script>', []],
    ['a data-src attribute is not src', '<script data-src="y">c</script>', ['c']],
    ['two scripts keep their exact text', '<script>\n one \n</script><p></p><SCRIPT> two</SCRIPT >', ['\n one \n', ' two']],
    ['an empty inline script', '<script></script>', ['']],
  ])('%s', (_name, html, expected) => {
    expect(inlineScripts(html)).toEqual(expected);
  });
});

describe('hash sources', () => {
  it('is the base64 SHA-256 in the policy form', () => {
    const expected = createHash('sha256').update('alert(1)').digest('base64');
    expect(hashSource(Buffer.from('alert(1)'))).toBe(`'sha256-${expected}'`);
    expect(hashSource(Buffer.from(''))).toMatch(/^'sha256-[A-Za-z0-9+/]{43}='$/);
  });
});

describe('file kinds', () => {
  it.each([
    ['/assets/a.js', 'text/javascript', true],
    ['/pdfjs/pdf.worker.min.mjs', 'text/javascript', true],
    ['/index.html', 'text/html', false],
    ['/assets/f.WOFF2', 'font/woff2', false],
    ['/pdfjs/x.wasm', 'application/wasm', false],
    ['/LICENSE', 'application/octet-stream', false],
  ])('%s', (path, mime, script) => {
    expect(mimeType(path)).toBe(mime);
    expect(isScript(path)).toBe(script);
  });
});

describe('C++ string literals', () => {
  it('escapes quotes, backslashes and every non-ASCII byte', () => {
    expect(cppString('/a"b\\c')).toBe('"/a\\042b\\134c"');
    expect(cppString('/فا.png')).toBe('"/\\331\\201\\330\\247.png"');
    expect(cppString('a?b')).toBe('"a\\077b"');
  });
});

describe('the files of a build', () => {
  it("lists every file but the build's own dot files, the input stamp among them", async () => {
    const dist = await mkdtemp(join(tmpdir(), 'qiro-dist-'));
    try {
      await mkdir(join(dist, 'assets'));
      for (const name of ['index.html', 'assets/a.js', '.build-inputs.sha256']) await writeFile(join(dist, name), 'x');
      const listed = (await listFiles(dist)).map((file) => relative(dist, file)).sort();
      expect(listed).toEqual(['assets/a.js', 'index.html']);
    } finally {
      await rm(dist, { recursive: true, force: true });
    }
  });
});
