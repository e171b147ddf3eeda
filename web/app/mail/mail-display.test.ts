// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { activeFilterCount, clearedFilters, DEFAULT_MAIL_FILTERS, filterParams } from './mail-filters';
import { DEFAULT_PANE_SIZES, displayMessage, mailboxEmptyMessage, mailboxLabel, readPaneSizes, splitReplySubject } from './mail-display';
import { mailboxLabels, mailMessages } from './messages';
import { listItem } from './test-fixtures';

describe('the reply marker of a subject', () => {
  it.each([
    ['RE:  Budget', true, 'Budget'],
    ['re:hello ', true, 'hello'],
    ['Re:', false, 'Re:'],
    ['RE:   ', false, 'RE:   '],
    ['Fwd: re: x', false, 'Fwd: re: x'],
  ])('%j', (subject, isReply, shown) => {
    expect(splitReplySubject(subject)).toEqual({ isReply, shown });
  });
});

describe('the display record', () => {
  it('falls back for a missing sender and subject', () => {
    const shown = displayMessage(listItem({ id: '0b7e8a1e-0000-4000-8000-000000000001', sender: undefined, subject: null, snippet: 'x' }));
    expect(shown).toMatchObject({ name: mailMessages.unknownSender, subject: mailMessages.noSubject, text: 'x', avatar_url: null, avatar_seed: shown.id });
  });

  it('prefers the body and seeds the avatar by the sender', () => {
    const shown = displayMessage({ ...listItem({ sender: { id: 'u-1', fullName: 'الف', avatarUrl: 'a.png' } }), body: '<p>b</p>' } as never);
    expect(shown).toMatchObject({ name: 'الف', text: '<p>b</p>', avatar_url: 'a.png', avatar_seed: 'u-1' });
  });

  it('labels an unknown mailbox as the inbox with a neutral empty text', () => {
    expect([mailboxLabel('spam'), mailboxEmptyMessage('spam'), mailboxLabel('sent')]).toEqual([
      mailboxLabels.inbox,
      mailMessages.unknownMailboxEmpty,
      mailboxLabels.sent,
    ]);
  });
});

describe('filters', () => {
  it('send only what is set, in the service’s names', () => {
    expect(filterParams(DEFAULT_MAIL_FILTERS)).toEqual({});
    expect(
      filterParams({ ...DEFAULT_MAIL_FILTERS, dateFrom: '2026-12-01', senderIds: ['a', 'b'], isRead: false, hasReminder: true, searchQuery: '  بودجه ' }),
    ).toEqual({ dateFrom: '2026-12-01', senderIds: 'a,b', read: 'false', hasReminder: 'true', search: 'بودجه' });
  });

  it('count a date range once and keep the search text when cleared', () => {
    const filters = { ...DEFAULT_MAIL_FILTERS, dateFrom: '2026-12-01', dateTo: '2026-12-09', isBookmarked: true, searchQuery: 'x' };
    expect(activeFilterCount(filters)).toBe(3);
    expect(activeFilterCount(clearedFilters(filters))).toBe(1);
    expect(activeFilterCount({ ...filters, searchQuery: '   ' })).toBe(2);
  });
});

describe('stored pane sizes', () => {
  const storage = (value: string | null) => ({ getItem: () => value });

  it.each([
    ['absent', null],
    ['not JSON', '[48,'],
    ['three sizes', '[30,30,40]'],
    ['not numbers', '["a","b"]'],
  ])('fall back to the default when %s', (_, value) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(readPaneSizes(storage(value))).toEqual(DEFAULT_PANE_SIZES);
  });

  it('are read when two numbers', () => {
    expect(readPaneSizes(storage('[40,60]'))).toEqual([40, 60]);
    expect(DEFAULT_PANE_SIZES[0] + DEFAULT_PANE_SIZES[1]).toBe(100);
  });
});
