import { describe, expect, test, vi } from 'vitest';
import { fetchAddressAsFile, importedFileName, readImportAddress } from './import-address';
import { driveMessages as text } from './messages';

describe('import address', () => {
  test.each([
    ['  ', { ok: false, message: text.addressRequired }],
    ['example.com/a.pdf', { ok: true, href: 'https://example.com/a.pdf' }],
    ['HTTPS://Example.com/x', { ok: true, href: 'https://example.com/x' }],
    ['http://example.com/a.pdf', { ok: false, message: text.addressInsecure }],
    ['https://exa mple.com', { ok: false, message: text.addressInvalid }],
  ])('%j', (typed, expected) => {
    const result = readImportAddress(typed);
    expect(result.ok ? { ok: true, href: result.url.href } : result).toEqual(expected);
  });

  test.each([
    ['https://h/docs/report/', 'text/plain', 'report.plain'],
    ['https://h/a%20b%2Fc', '', 'a b_c'],
    ['https://h/', 'application/pdf', 'file.pdf'],
    ['https://h/paper', 'application/pdf', 'paper.pdf'],
    ['https://h/pic', 'image/svg+xml', 'pic.svg'],
    ['https://h/blob', 'application/', 'blob.bin'],
    ['https://h/x.tar.gz', 'application/gzip', 'x.tar.gz'],
    ['https://h/%20%20', '', 'download.bin'],
    [`https://h/${'a'.repeat(200)}.txt`, 'text/plain', `${'a'.repeat(176)}.txt`],
  ])('%s (%s) is named %s', (address, type, name) => {
    expect(importedFileName(new URL(address), type)).toBe(name);
  });

  test('a bad encoding and a refused answer fail; a good answer becomes a typed file', async () => {
    expect(() => importedFileName(new URL('https://h/%E0%A4%A'), '')).toThrow();
    const answer = (ok: boolean, blob: Blob) => ({ ok, status: ok ? 200 : 404, blob: async () => blob }) as unknown as Response;
    const refused = vi.fn(async () => answer(false, new Blob(['no'])));
    await expect(fetchAddressAsFile(new URL('https://h/a'), refused)).rejects.toThrow();
    const served = vi.fn(async () => answer(true, new Blob(['%PDF'], { type: 'application/pdf' })));
    const file = await fetchAddressAsFile(new URL('https://h/doc'), served);
    expect([file.name, file.type, file.size, served.mock.calls[0]]).toEqual(['doc.pdf', 'application/pdf', 4, ['https://h/doc', { credentials: 'omit' }]]);
  });
});
