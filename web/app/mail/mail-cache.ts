// The mail query keys and every change written into their cache: flags merged into the detail
// and into each cached list copy, list pages seeding the detail entries.
import type { InfiniteData, QueryClient } from '@tanstack/react-query';
import type { MailFilterParams } from './mail-filters';
import { isMailDetail, type Mailbox, type MailPage, type MailRecord, type MailReminder } from './mail-contracts';

export const mailKeys = {
  all: ['mail'] as const,
  counts: ['mail', 'counts'] as const,
  lists: ['mail', 'messages'] as const,
  list: (mailbox: Mailbox, params: MailFilterParams) => ['mail', 'messages', mailbox, params] as const,
  message: (id: string) => ['mail', 'message', id] as const,
};

type MailChange = Partial<MailRecord>;

export function mergeIntoMessage(client: QueryClient, id: string, change: MailChange): void {
  client.setQueryData<MailRecord>(mailKeys.message(id), (record) => (record ? ({ ...record, ...change } as MailRecord) : record));
  client.setQueriesData<InfiniteData<MailPage>>({ queryKey: mailKeys.lists }, (data) =>
    data
      ? {
          ...data,
          pages: data.pages.map((page) => ({ ...page, items: page.items.map((item) => (item.id === id ? { ...item, ...change } : item)) })),
        }
      : data,
  );
}

export function reminderChange(reminder: MailReminder | null): MailChange {
  return reminder
    ? { remindAt: reminder.remindAt, remindRepeat: reminder.remindRepeat, notifyBeforeMinutes: reminder.notifyBeforeMinutes, reminderTimezone: reminder.timezone }
    : { remindAt: null, remindRepeat: null, notifyBeforeMinutes: 0, reminderTimezone: 'UTC' };
}

// A list copy is shown at once while the detail loads, and counts as stale from the start.
export function seedDetails(client: QueryClient, page: MailPage): void {
  for (const item of page.items) {
    if (client.getQueryData(mailKeys.message(item.id)) !== undefined) continue;
    client.setQueryData(mailKeys.message(item.id), item, { updatedAt: 0 });
  }
}

export function lowerUnreadCount(client: QueryClient): void {
  client.setQueryData<{ unread: number; drafts: number }>(mailKeys.counts, (counts) =>
    counts ? { ...counts, unread: Math.max(0, counts.unread - 1) } : counts,
  );
}

// The reader's own entry among the recipients follows their opening of the message.
export function markRecipientRead(client: QueryClient, id: string, userId: string): void {
  client.setQueryData<MailRecord>(mailKeys.message(id), (record) =>
    isMailDetail(record) ? { ...record, recipients: record.recipients.map((recipient) => (recipient.userId === userId ? { ...recipient, read: true } : recipient)) } : record,
  );
}
