// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { flattenMessages, type MessagePage, type MessagesEntry } from './cache';
import { flatMessagesOf } from './flat-messages';
import { message } from './test-fixtures';

// Pages as the server sends them: newest first.
const page = (...seconds: number[]): MessagePage => ({
  items: seconds.map((second) => message(`m${second}`, second)),
  pageInfo: { nextCursor: null, hasMore: true },
  anchor: 'older',
});
const entry = (...pages: MessagePage[]): MessagesEntry => ({ pages, pageParams: pages.map(() => null) });
const ids = (entry: MessagesEntry) => flatMessagesOf(entry).map((item) => item.id);

describe('flattened messages of a growing history', () => {
  it('matches a full flattening whatever the next entry holds', () => {
    // Each case grows its own entry of a newest page and one older page.
    const cases: [string, (known: MessagePage[]) => MessagesEntry][] = [
      ['an older page', (known) => entry(...known, page(7, 6))],
      ['an older page that repeats a message', (known) => entry(...known, page(8, 5))],
      ['a page that reaches into the known range', (known) => entry(...known, page(15, 4))],
      ['an empty page', (known) => entry(...known, page())],
      ['a newer page in front', (known) => entry(page(40), ...known)],
      ['an inner page changed while an older one came', ([newest]) => entry(newest!, page(9), page(7))],
      ['two older pages at once', (known) => entry(...known, page(7), page(6))],
    ];
    for (const [name, grow] of cases) {
      const known = [page(30, 20, 10), page(9, 8)];
      flatMessagesOf(entry(...known));
      const next = grow(known);
      expect(ids(next), name).toEqual(flattenMessages(next).map((item) => item.id));
    }
  });

  it('gives every view of one entry the same array and keeps the messages it had', () => {
    const first = entry(page(30, 20), page(9));
    const before = flatMessagesOf(first);
    expect(flatMessagesOf(first)).toBe(before);
    const after = flatMessagesOf(entry(...first.pages, page(5)));
    expect(after.slice(1)).toEqual(before);
    expect(after[1]).toBe(before[0]);
    expect(flatMessagesOf(undefined)).toEqual([]);
  });
});
