import { describe, expect, onTestFinished, test, vi } from 'vitest';
import { resolveEmojiConfig } from './config';
import { isSingleEmoji, linkifyHtml, rewriteEmojiHtml, stripHtml } from './emoji-html';

const LINK = (href: string, text = href) => `<a href="${href}" target="_blank" rel="noopener noreferrer nofollow">${text}</a>`;

describe('linkifyHtml', () => {
  test.each([
    ['a bare domain gets https', '<p>see example.com now</p>', `<p>see ${LINK('https://example.com', 'example.com')} now</p>`],
    ['inside an anchor', '<a href="https://a.test">https://b.test</a>', '<a href="https://a.test">https://b.test</a>'],
    ['inside code and pre', '<code>https://a.test</code><pre>x https://b.test</pre>', '<code>https://a.test</code><pre>x https://b.test</pre>'],
    ['inside a copyable span', '<span data-type="copyable-item">https://a.test</span>', '<span data-type="copyable-item">https://a.test</span>'],
    ['after a closed code element', '<code>x</code> https://a.test', `<code>x</code> ${LINK('https://a.test')}`],
    ['never inside attributes', '<img alt="https://a.test" src="x">', '<img alt="https://a.test" src="x">'],
    ['an escaped ampersand stays one ampersand', '<p>https://a.test/?x=1&amp;y=2</p>', `<p>${LINK('https://a.test/?x=1&amp;y=2')}</p>`],
  ])('%s', (_name, input, output) => {
    expect(linkifyHtml(input)).toBe(output);
  });
});

describe('the rewriters escape what they add', () => {
  test('a link address cannot leave its attribute', () => {
    const out = linkifyHtml('<p>https://a.test/&quot;onmouseover=&quot;alert(1)</p>');
    const anchor = new DOMParser().parseFromString(out, 'text/html').querySelector('a')!;
    expect(anchor.getAttributeNames()).toEqual(['href', 'target', 'rel']);
    expect(out).not.toContain('"onmouseover');
  });

  test('an emoji image carries only escaped values from an asset base with quotes', () => {
    const config = resolveEmojiConfig({ assetBase: '/e"><script>x</script>' });
    const out = rewriteEmojiHtml(config, '<p title="😀">a😀</p>');
    expect(out).toBe(
      '<p title="😀">a<img class="msg-emoji-img" src="/e&quot;&gt;&lt;script&gt;x&lt;/script&gt;/1f600.png" alt="😀" data-emoji="😀" data-emoji-index="0" loading="lazy" decoding="async" draggable="false"></p>',
    );
  });

  test('script, style, textarea and title contents are never rewritten', () => {
    const config = resolveEmojiConfig();
    const html = '<script>"😀"</script><style>/*😀*/</style><textarea>😀</textarea><title>😀</title>';
    expect(rewriteEmojiHtml(config, html)).toBe(html);
    expect(linkifyHtml('<textarea>https://a.test</textarea>')).toBe('<textarea>https://a.test</textarea>');
  });
});

describe('text helpers', () => {
  // A handler in the markup would run on a later turn (an element's toggle task, an image's
  // error), so the check waits until a control element's own toggle, queued after it, has run.
  test('stripHtml turns block ends into spaces and never runs anything', async () => {
    const marks = document.documentElement.dataset;
    onTestFinished(() => {
      delete marks.ran;
      delete marks.control;
    });
    const mark = (name: string) => `document.documentElement.dataset.${name}='1'`;
    const html = `<p>سلام</p><p>دنیا<br>و&nbsp;<b>بیشتر</b></p><img src=x onerror="${mark('ran')}"><details open ontoggle="${mark('ran')}"></details>`;
    expect(stripHtml(html)).toBe('سلام دنیا و بیشتر');
    const control = document.createElement('div');
    control.innerHTML = `<details open ontoggle="${mark('control')}"></details>`;
    await vi.waitFor(() => expect(marks.control).toBe('1'));
    expect(marks.ran).toBeUndefined();
  });

  test.each([
    [' 👍 ', true],
    ['👍👍', false],
    ['👍 ok', false],
    ['', false],
    ['👍🏽', true],
  ])('isSingleEmoji(%j) is %s', (text, expected) => {
    expect(isSingleEmoji(text)).toBe(expected);
  });
});
