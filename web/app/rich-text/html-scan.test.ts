import { describe, expect, test } from 'vitest';
import { pictureIdsOf } from '../editor/stored-pictures';
import { htmlPlainText, scanHtml } from './html-scan';

// The pictures a browser's own parser finds, the reference the scanner must agree with.
function parsedPictureIds(html: string): string[] {
  const template = document.createElement('template');
  template.innerHTML = html;
  const ids = new Set<string>();
  for (const image of template.content.querySelectorAll('img')) {
    const source = image.getAttribute('src')?.trim() ?? '';
    if (/^cid:[A-Za-z0-9-]{1,64}$/.test(source)) ids.add(source.slice(4));
  }
  return [...ids];
}

const repeat = (piece: string, times: number) => piece.repeat(times);

describe('reading stored bodies in one pass', () => {
  test.each([
    ['a plain picture', '<p>a</p><img src="cid:one">', ['one']],
    ['single quotes and other attributes first', "<img alt='x > y' title=\"a\" src='cid:two'>", ['two']],
    ['an unquoted source', '<img src=cid:three alt=x>', ['three']],
    ['upper case and spaces around the sign', '<IMG SRC = "cid:four">', ['four']],
    ['entities in the source', '<img src="&#99;id:five">', ['five']],
    ['the first of two sources', '<img src="cid:six" src="cid:seven">', ['six']],
    ['a "<" inside a tag belongs to the tag', '<img <img src="cid:eight">', ['eight']],
    ['a tag the input cuts off', '<p>a</p><img src="cid:nine"', []],
    ['a quote the input cuts off', '<img src="cid:ten>', []],
    ['inside a comment', '<!-- <img src="cid:eleven"> --><img src="cid:twelve">', ['twelve']],
    ['an empty comment', '<!--><img src="cid:x1"><!--->', ['x1']],
    ['an unclosed comment', '<!-- <img src="cid:x2">', []],
    ['inside a title or a text area', '<title><img src="cid:x3"></title><textarea><img src="cid:x4"></TEXTAREA><img src="cid:x5">', ['x5']],
    ['inside a style sheet', '<style>a{}<img src="cid:x6"></style >', []],
    ['an end tag that is no end', '</ x><img src="cid:x7"></>', ['x7']],
    ['a "<" before no letter is text', '1 < 2 <3 <img src="cid:x8">', ['x8']],
    ['a self-closed picture', '<img src="cid:x9"/><img/src="cid:y1">', ['x9', 'y1']],
    ['a name starting with "="', '<img =src="cid:y2" src="cid:y3">', ['y3']],
    ['not a picture', '<a href="cid:y4">cid:y5</a><imgx src="cid:y6">', []],
  ])('%s', (_name, html, ids) => {
    expect(pictureIdsOf(html)).toEqual(ids);
    expect(parsedPictureIds(html)).toEqual(ids);
  });

  // Each of these once took time that grew with the square of its length.
  test.each([
    ['open picture tags', repeat('<img ', 64_000), []],
    ['open tags after a picture', `<img src="cid:first">${repeat('<a ', 100_000)}`, ['first']],
    ['an open quote', `<img alt="${repeat('<img src=', 30_000)}`, []],
    ['open comments', repeat('<!--<img ', 40_000), []],
    ['open end tags', repeat('</img ', 60_000), []],
    ['pictures without a source', repeat('<img alt="x">', 30_000), []],
    ['bare angle brackets', repeat('<', 300_000), []],
    ['title contents with no end', `<title>${repeat('</titl <img src="cid:x">', 15_000)}`, []],
  ])('%s', (_name, html, ids) => {
    expect(pictureIdsOf(html)).toEqual(ids);
    expect(htmlPlainText(html).length).toBeLessThanOrEqual(html.length);
  });

  test('agrees with the browser on generated bodies', () => {
    const pieces = ['<', '>', 'img', 'IMG', ' ', '/', '=', '"', "'", 'src', 'cid:a', 'cid:b', '<!--', '-->', '</', 'p', 'title', 'x', '&#99;', '&amp;', '\n'];
    let seed = 7;
    const next = () => {
      seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648;
      return seed;
    };
    for (let round = 0; round < 3000; round += 1) {
      const length = 1 + (next() % 24);
      const html = Array.from({ length }, () => pieces[next() % pieces.length]).join('');
      expect(pictureIdsOf(html), html).toEqual(parsedPictureIds(html));
    }
  });

  test('text of a body: entities decoded, tags as spaces, script and style left out', () => {
    expect(htmlPlainText('<p>سلام&nbsp;و&amp;</p><p>درود</p><script>x()</script><style>p{}</style>')).toBe('سلام و& درود');
    expect(htmlPlainText('a<b>b</b>', (tag) => tag.name !== 'b')).toBe('ab');
    const tags: string[] = [];
    scanHtml('<span data-type="mention" data-id="u1">@a</span>', { tag: (tag) => void tags.push(`${tag.closing ? '/' : ''}${tag.name}:${tag.attributes.get('data-id') ?? ''}`) });
    expect(tags).toEqual(['span:u1', '/span:']);
  });
});
