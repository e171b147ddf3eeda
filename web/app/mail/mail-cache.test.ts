// @vitest-environment node
import { QueryClient, type InfiniteData } from '@tanstack/react-query';
import { describe, expect, it } from 'vitest';
import { lowerUnreadCount, mailKeys, mergeIntoMessage, reminderChange, seedDetails } from './mail-cache';
import type { MailPage, MailRecord } from './mail-contracts';
import { listItem } from './test-fixtures';

const page = (items: MailPage['items']): MailPage => ({ items, pageInfo: { nextCursor: null, hasMore: false } });
const pages = (...list: MailPage[]): InfiniteData<MailPage> => ({ pages: list, pageParams: list.map(() => null) });

describe('the mail cache', () => {
  it('merges a change into the detail and every list copy of that message only', () => {
    const client = new QueryClient();
    const [first, second] = [listItem(), listItem()];
    client.setQueryData(mailKeys.message(first.id), { ...first, recipients: [] });
    client.setQueryData(mailKeys.list('inbox', {}), pages(page([first, second])));
    client.setQueryData(mailKeys.list('inbox', { search: 'x' }), pages(page([]), page([first])));
    mergeIntoMessage(client, first.id, { bookmarked: true, deleted: true });

    expect(client.getQueryData<MailRecord>(mailKeys.message(first.id))).toMatchObject({ bookmarked: true, deleted: true, recipients: [] });
    const inbox = client.getQueryData<InfiniteData<MailPage>>(mailKeys.list('inbox', {}))!;
    expect(inbox.pages[0]!.items.map((item) => item.bookmarked)).toEqual([true, false]);
    expect(client.getQueryData<InfiniteData<MailPage>>(mailKeys.list('inbox', { search: 'x' }))!.pages[1]!.items[0]!.deleted).toBe(true);
    expect(client.getQueryData(mailKeys.message(second.id))).toBeUndefined();
  });

  it('seeds missing details with list copies that are stale at once, and keeps details it has', () => {
    const client = new QueryClient();
    const [known, fresh] = [listItem({ subject: 'detail' }), listItem()];
    client.setQueryData(mailKeys.message(known.id), { ...known, recipients: [] });
    seedDetails(client, page([{ ...known, subject: 'list copy' }, fresh]));
    expect(client.getQueryData<MailRecord>(mailKeys.message(known.id))?.subject).toBe('detail');
    expect(client.getQueryData(mailKeys.message(fresh.id))).toEqual(fresh);
    expect(client.getQueryState(mailKeys.message(fresh.id))?.dataUpdatedAt).toBe(0);
  });

  it('writes a cleared reminder as the service’s empty one', () => {
    expect(reminderChange(null)).toEqual({ remindAt: null, remindRepeat: null, notifyBeforeMinutes: 0, reminderTimezone: 'UTC' });
    expect(reminderChange({ remindAt: '2026-12-20T06:00:00.000Z', remindRepeat: 'daily', notifyBeforeMinutes: 5, timezone: 'Asia/Tehran' })).toEqual({
      remindAt: '2026-12-20T06:00:00.000Z',
      remindRepeat: 'daily',
      notifyBeforeMinutes: 5,
      reminderTimezone: 'Asia/Tehran',
    });
  });

  it('lowers the unread count by one, never below zero', () => {
    const client = new QueryClient();
    client.setQueryData(mailKeys.counts, { unread: 1, drafts: 2 });
    lowerUnreadCount(client);
    lowerUnreadCount(client);
    expect(client.getQueryData(mailKeys.counts)).toEqual({ unread: 0, drafts: 2 });
  });
});
