// Mail records for unit tests: a list item with every field the client reads.
import type { MailListItem } from './mail-contracts';

let next = 0;

export function listItem(change: Partial<MailListItem> = {}): MailListItem {
  next += 1;
  return {
    id: `0b7e8a1e-0000-4000-8000-${String(next).padStart(12, '0')}`,
    subject: 'موضوع',
    snippet: 'متن',
    createdAt: '2026-12-10T08:00:00.000Z',
    read: false,
    bookmarked: false,
    archived: false,
    deleted: false,
    silent: false,
    sender: { id: 'a9c3c7d0-0000-4000-8000-000000000001', fullName: 'فرستنده', avatarUrl: null },
    isEncrypted: false,
    recipientCount: 1,
    remindAt: null,
    remindRepeat: null,
    notifyBeforeMinutes: 0,
    reminderTimezone: 'UTC',
    tags: [],
    status: 'sent',
    ...change,
  };
}
