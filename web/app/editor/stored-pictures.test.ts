import { describe, expect, test } from 'vitest';
import { pictureIdsOf, referencedPictureId, storedPictureSource } from './stored-pictures';

describe('stored picture sources', () => {
  test.each([
    ['a reference', 'cid:a1b2c3', 'a1b2c3'],
    ['a signed download address of earlier text', 'http://127.0.0.1:4000/storage/mail-downloads/a1b2c3/1700000000000/Zx_-9', 'a1b2c3'],
    ['an escaped identifier', '/storage/mail-downloads/a1b2%2Dc3/1/AAAA', 'a1b2-c3'],
    ['a malformed escape', '/storage/mail-downloads/%ZZ/1/AAAA', null],
    ['a lone percent sign', '/storage/mail-downloads/%/1/AAAA', null],
    ['an identifier with a slash in it', 'cid:a%2Fb', null],
    ['an empty reference', 'cid:', null],
    ['any other picture', 'https://example.test/a.png', null],
    ['a download address without its signature', '/storage/mail-downloads/a1b2c3', null],
  ])('%s', (_name, source, fileId) => {
    expect(referencedPictureId(source)).toBe(fileId);
    expect(storedPictureSource(source)).toBe(fileId === null ? source : `cid:${fileId}`);
  });

  test('the pictures of a body are its stored files, each once, and nothing else', () => {
    const html = [
      '<p>a</p><img src="cid:one" alt="x">',
      "<img alt='y' src='/storage/mail-downloads/two/1/AAAA'>",
      '<img src="cid:one"><img src="https://example.test/b.png"><img src="/storage/mail-downloads/%ZZ/1/AAAA">',
      '<a href="cid:three">cid:four</a>',
    ].join('');
    expect(pictureIdsOf(html)).toEqual(['one', 'two']);
  });
});
