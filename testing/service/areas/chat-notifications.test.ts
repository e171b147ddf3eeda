// What a chat notification quotes of a message: its text without markup, the people it mentions,
// and a display text the client's contracts accept.
import { describe, expect, test } from 'vitest';
import { displayTextSchema } from '../../../web/app/contracts/notifications/text.ts';
import { mentionedIds, plainText } from './chat-notifications.ts';
import { displayText } from './notification-emitter.ts';

const ID = '0b7e0c1e-5f0a-4c62-9a38-6d1f8d0f7a11';

describe('a message as a notification quotes it', () => {
  test.each([
    ['<p>سلام &lt;دنیا&gt; &amp; &quot;همه&quot;</p>', 'سلام <دنیا> & "همه"'],
    ['<p>یک</p><p>دو<br>سه</p>', 'یک دو سه'],
    [`<p><span data-type="mention" data-id="${ID}" data-label="سارا"><span>@</span><span>سارا</span></span> ببین</p>`, '@سارا ببین'],
  ])('%s reads as its text', (html, text) => {
    expect(plainText(html)).toBe(text);
  });

  test('mentions are the ids of mention marks only', () => {
    const html = `<p><span data-type="mention" data-id="${ID}">@a</span> <span data-id="not-a-mention">b</span></p>`;
    expect([...mentionedIds(html)]).toEqual([ID]);
  });

  test.each([
    ['control characters become spaces', 'a\tb\u0000c\u007fd', 20, 'a b c d'],
    ['long text is cut at the limit', 'x'.repeat(30), 10, 'x'.repeat(10)],
    ['an emoji is never cut in half', '😀'.repeat(3), 5, '😀😀'],
    ['nothing left is an ellipsis', ' \n\t ', 10, '…'],
  ])('%s', (_case, text, limit, shown) => {
    const result = displayText(text, limit);
    expect(result).toBe(shown);
    expect(displayTextSchema(limit).safeParse(result).success).toBe(true);
  });
});
