import { describe, expect, test } from 'vitest';
import fc from 'fast-check';
import { listItemDirection, paragraphDirection } from './direction';
import { purifyRichHtml, sanitizeRichHtml } from './sanitize';

describe('sanitizeRichHtml against hostile input', () => {
  test.each([
    ['script element', '<p>hi</p><script>alert(1)</script>', '<p dir="auto">hi</p>'],
    ['event handler', '<img src=x onerror="alert(1)">', '<img src="x">'],
    ['javascript: link', '<a href="javascript:alert(1)">x</a>', '<a>x</a>'],
    ['javascript: link in mixed case and spaces', '<a href="  JaVaScRiPt:alert(1)">x</a>', '<a>x</a>'],
    ['data: link', '<a href="data:text/html;base64,PHNjcmlwdD4=">x</a>', '<a>x</a>'],
    ['data: image (DOMPurify keeps it for images)', '<img src="data:image/png;base64,iVBORw0KGgo=">', '<img src="data:image/png;base64,iVBORw0KGgo=">'],
    ['script inside svg', '<svg><script>alert(1)</script><a xlink:href="javascript:alert(1)">x</a></svg>', ''],
    ['svg animation to a javascript address', '<svg onload=alert(1)><animate attributeName=href to=javascript:alert(1)>', ''],
    ['mathml link', '<math><mi xlink:href="javascript:alert(1)">x</mi></math>', ''],
    ['template content', '<template><img src=x onerror=alert(1)></template><p>ok</p>', '<p dir="auto">ok</p>'],
    ['nested templates', '<template><template><script>alert(1)</script></template></template>', ''],
    ['noscript attribute breakout', '<noscript><p title="</noscript><img src=x onerror=alert(1)>"></noscript>', '<p dir="rtl"></p>'],
    ['utility classes beside an own class', '<div class="fixed inset-0 z-50 bg-black mention">x</div>', '<div class="mention">x</div>'],
    ['utility classes only', '<span class="fixed inset-0">x</span>', '<span>x</span>'],
    ['style attribute', '<p style="position:fixed;inset:0">x</p>', '<p dir="auto">x</p>'],
    ['style element', '<style>body{display:none}</style><p>x</p>', '<p dir="auto">x</p>'],
    ['forms and frames', '<form action="https://e.test"><input name=a></form><iframe src="https://e.test"></iframe>', ''],
    ['unlisted data attribute', '<p data-note-id="n1" data-emoji="😀" data-x="y" aria-hidden="true">x</p>', '<p data-note-id="n1" data-emoji="😀" dir="auto">x</p>'],
    ['link opening a new window', '<a href="https://e.test" target="_blank" rel="opener">x</a>', '<a href="https://e.test" target="_blank" rel="noopener noreferrer">x</a>'],
  ])('%s', (_name, input, output) => {
    expect(sanitizeRichHtml(input)).toBe(output);
  });

  test.each([[''], [null], [42], [undefined], [{ html: '<p>x</p>' }]])('non-text or empty %j gives ""', (value) => {
    expect(sanitizeRichHtml(value)).toBe('');
  });
});

describe('paragraph directions', () => {
  test.each([
    ['a Persian paragraph then an English one', '<p>سلام</p><p>hello</p>', '<p dir="auto">سلام</p><p dir="auto">hello</p>'],
    ['a mention followed by Latin letters', '<p>@john hi</p>', '<p dir="rtl">@john hi</p>'],
    ['a first paragraph of digits', '<p>123</p>', '<p dir="rtl">123</p>'],
    ['an empty paragraph follows an English one', '<p>hello</p><p></p>', '<p dir="auto">hello</p><p dir="ltr"></p>'],
    ['an empty paragraph follows a Persian one', '<p>سلام</p><p></p>', '<p dir="auto">سلام</p><p dir="rtl"></p>'],
    ['list of hello and 123', '<ul><li>hello</li><li>123</li></ul>', '<ul><li dir="ltr">hello</li><li dir="ltr">123</li></ul>'],
    ['list of سلام and 123', '<ul><li>سلام</li><li>123</li></ul>', '<ul><li dir="rtl">سلام</li><li dir="rtl">123</li></ul>'],
    ['a paragraph in the next list item follows the item before', '<ol><li>hello</li><li><p>42</p></li></ol>', '<ol><li dir="ltr">hello</li><li dir="ltr"><p dir="ltr">42</p></li></ol>'],
  ])('%s', (_name, input, output) => {
    expect(sanitizeRichHtml(input)).toBe(output);
  });

  test.each([
    ['', 'ltr', 'ltr'],
    ['   ', undefined, 'rtl'],
    [':smile: word', 'ltr', 'rtl'],
    ['12, 34!', 'ltr', 'ltr'],
    ['ab سلام', 'rtl', 'auto'],
  ] as const)('paragraphDirection(%j, %j) is %s', (text, fallback, expected) => {
    expect(paragraphDirection(text, fallback)).toBe(expected);
  });

  test.each([
    ['123 abc', 'rtl', 'ltr'],
    ['123 שלום', 'ltr', 'rtl'],
    ['😀 !', 'auto', 'rtl'],
    ['😀 !', 'ltr', 'ltr'],
    ['@ali', 'ltr', 'rtl'],
  ] as const)('listItemDirection(%j, %j) is %s', (text, fallback, expected) => {
    expect(listItemDirection(text, fallback)).toBe(expected);
  });
});

describe('a plain paragraph, drawn without the purifier', () => {
  const texts = fc.oneof(
    fc.string(),
    fc.string({ unit: 'grapheme' }),
    fc.string({ unit: fc.constantFrom('س', 'a', ' ', '\t', '\n', '@', ':', '1', '"', "'", '😀', '\u00a0', '\r', '&', '<', '>', '\u200c', '\u0000', '\ud800') }),
  );
  test('gives what the purifier gives', () => {
    fc.assert(
      fc.property(texts, (text) => {
        const html = `<p>${text}</p>`;
        expect(sanitizeRichHtml(html)).toBe(purifyRichHtml(html));
      }),
      { numRuns: 2_000 },
    );
  });
});
