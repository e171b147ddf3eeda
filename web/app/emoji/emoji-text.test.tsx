import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, test } from 'vitest';
import { BoundedCache } from './bounded-cache';
import { appleCandidates, twemojiCandidates } from './candidates';
import { resolveEmojiConfig } from './config';
import { EmojiConfigProvider } from './EmojiConfigProvider';
import { EmojiText } from './EmojiText';
import { rewriteEmojiHtml } from './emoji-html';
import { shortenByCodePoints } from './shorten';
import { tokenizeEmojiText } from './tokenize';
import { useEmojiHtml } from './use-emoji-html';

const MAN_ZWJ_WOMAN = '\u{1F468}\u200D\u{1F469}';
const FAMILY = '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}';

afterEach(cleanup);

describe('tokeniser', () => {
  test.each([
    ['a flag', 'x🇮🇷y', ['text:x', 'emoji:🇮🇷', 'text:y']],
    ['a keycap', '1️⃣!', ['emoji:1️⃣', 'text:!']],
    ['a ZWJ family and a skin tone', `${FAMILY}👍🏽`, [`emoji:${FAMILY}`, 'emoji:👍🏽']],
    ['text without emoji', 'سلام دنیا', ['text:سلام دنیا']],
    ['empty text', '', []],
  ])('%s', (_name, text, expected) => {
    expect(tokenizeEmojiText(text).map((token) => `${token.type}:${token.value}`)).toEqual(expected);
  });

  test('offsets are UTF-16 units, lists are frozen and a second call answers the cached list', () => {
    const tokens = tokenizeEmojiText('ab😀c');
    expect(tokens.map(({ start, end }) => [start, end])).toEqual([[0, 2], [2, 4], [4, 5]]);
    expect(Object.isFrozen(tokens)).toBe(true);
    expect(tokenizeEmojiText('ab😀c')).toBe(tokens);
  });

  test('the bounded cache evicts the oldest inserted key even when it was just read', () => {
    const cache = new BoundedCache<number, string>(500);
    for (let key = 1; key <= 500; key += 1) cache.set(key, String(key));
    expect(cache.get(1)).toBe('1');
    cache.set(2, 'again');
    cache.set(501, '501');
    expect([cache.get(1), cache.get(2), cache.get(501), cache.size]).toEqual([undefined, 'again', '501', 500]);
  });
});

describe('candidates', () => {
  test.each([
    ['grinning face', '😀', ['1f600', '1f600-fe0f']],
    ['heart without VS16 is qualified first', '❤', ['2764-fe0f', '2764']],
    ['heart with VS16', '❤️', ['2764-fe0f', '2764']],
    ['keycap', '1️⃣', ['0031-fe0f-20e3', '0031-20e3']],
    ['thumbs up with skin tone', '👍🏽', ['1f44d-1f3fd', '1f44d']],
    ['victory hand with skin tone', '✌🏽', ['270c-1f3fd', '270c-fe0f', '270c']],
  ])('apple: %s', (_name, emoji, expected) => {
    expect(appleCandidates(emoji)).toEqual(expected);
  });

  test('twemoji names are unpadded and drop VS16 first', () => {
    expect(twemojiCandidates('1️⃣')).toEqual(['31-20e3', '31-fe0f-20e3']);
    expect(twemojiCandidates('\uFE0F')).toEqual(['fe0f']);
  });
});

describe('EmojiText', () => {
  test('shortens by code points and drops the joiner at the cut', () => {
    expect(shortenByCodePoints(`a${MAN_ZWJ_WOMAN}`, 3)).toEqual({ text: 'a\u{1F468}', shortened: true });
    expect(shortenByCodePoints('abc', 0)).toEqual({ text: '', shortened: true });
    expect(shortenByCodePoints('', 0)).toEqual({ text: '', shortened: false });
  });

  test('renders the kept emoji as an image and appends the ellipsis', () => {
    const { container } = render(<EmojiText text={`a${MAN_ZWJ_WOMAN}`} maxLength={3} ellipsis="…" fallback="—" />);
    expect(container.textContent).toBe('a…');
    expect(container.querySelector('img')?.getAttribute('data-emoji')).toBe('\u{1F468}');
  });

  test.each([
    ['maxLength 0', `a${MAN_ZWJ_WOMAN}`, 0, 'بدون نام', 'بدون نام'],
    ['spaces only', '   ', undefined, 'بدون نام', 'بدون نام'],
    ['spaces with an empty fallback', '   ', undefined, '', ''],
  ])('%s shows the fallback', (_name, text, maxLength, fallback, shown) => {
    const { container } = render(<EmojiText text={text} {...(maxLength !== undefined ? { maxLength } : {})} fallback={fallback} ellipsis="…" />);
    expect(container.textContent).toBe(shown);
    if (shown === '') expect(container.firstChild).toBeNull();
  });
});

describe('fallback chain', () => {
  test('a component moves to the second candidate, then to the native character', () => {
    render(
      <EmojiConfigProvider assetBase="/chain-a/">
        <EmojiText text="❤" />
      </EmojiConfigProvider>,
    );
    const first = screen.getByRole('img');
    expect(first.getAttribute('src')).toBe('/chain-a/2764-fe0f.png');
    act(() => void fireEvent.error(first));
    expect(screen.getByRole('img').getAttribute('src')).toBe('/chain-a/2764.png');
    act(() => void fireEvent.error(screen.getByRole('img')));
    const native = screen.getByRole('img', { name: '❤' });
    expect(native.tagName).toBe('SPAN');
    expect(native.className).toContain('emoji--native');
  });

  function Body({ html }: { html: string }) {
    return <div data-testid="body" dangerouslySetInnerHTML={{ __html: useEmojiHtml(html) }} />;
  }

  test('rewritten HTML follows the same chain through the document listeners', () => {
    render(
      <EmojiConfigProvider assetBase="/chain-b">
        <Body html="<p>hi ❤</p>" />
      </EmojiConfigProvider>,
    );
    const image = () => screen.getByTestId('body').querySelector('img.msg-emoji-img') as HTMLImageElement;
    expect(image().getAttribute('src')).toBe('/chain-b/2764-fe0f.png');
    fireEvent.error(image());
    expect([image().getAttribute('src'), image().dataset.emojiIndex]).toEqual(['/chain-b/2764.png', '1']);
    fireEvent.error(image());
    expect(screen.getByTestId('body').innerHTML).toBe('<p>hi <span class="msg-emoji">❤</span></p>');
  });

  test('a disabled configuration leaves HTML as it is', () => {
    expect(rewriteEmojiHtml(resolveEmojiConfig({ enabled: false }), '<p>😀</p>')).toBe('<p>😀</p>');
  });
});
