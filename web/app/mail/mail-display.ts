// How the screens name a message: the display record, the reply marker of a subject, the
// mailbox texts, and the stored pane sizes.
import type { MailRecord } from './mail-contracts';
import { MAILBOXES, type Mailbox } from './mail-contracts';
import { mailboxEmptyMessages, mailboxLabels, mailMessages as text } from './messages';

export type DisplayMessage = MailRecord & {
  name: string;
  subject: string;
  text: string;
  date: string;
  avatar_url: string | null;
  avatar_seed: string;
};

export function displayMessage(record: MailRecord): DisplayMessage {
  const body = 'body' in record && typeof record.body === 'string' ? record.body : undefined;
  return {
    ...record,
    name: record.sender?.fullName || text.unknownSender,
    subject: record.subject || text.noSubject,
    text: body ?? record.snippet,
    date: record.createdAt,
    avatar_url: record.sender?.avatarUrl ?? null,
    avatar_seed: record.sender?.id || record.sender?.fullName || record.id,
  };
}

const REPLY_PREFIX = /^re:\s*/i;

// The subject without a leading "re:" and whether it had one; a subject that is only the
// marker stays as it is.
export function splitReplySubject(subject: string): { isReply: boolean; shown: string } {
  if (!REPLY_PREFIX.test(subject)) return { isReply: false, shown: subject };
  const rest = subject.replace(REPLY_PREFIX, '').trim();
  return rest ? { isReply: true, shown: rest } : { isReply: false, shown: subject };
}

export function isMailbox(value: string | null | undefined): value is Mailbox {
  return (MAILBOXES as readonly string[]).includes(value ?? '');
}

export function mailboxLabel(value: string): string {
  return isMailbox(value) ? mailboxLabels[value] : mailboxLabels.inbox;
}

export function mailboxEmptyMessage(value: string): string {
  return isMailbox(value) ? mailboxEmptyMessages[value] : text.unknownMailboxEmpty;
}

export const PANE_SIZES_KEY = 'mail-panel-sizes';
export const DEFAULT_PANE_SIZES: [number, number] = [48, 52];

export function readPaneSizes(storage: Pick<Storage, 'getItem'>, key = PANE_SIZES_KEY, fallback = DEFAULT_PANE_SIZES): [number, number] {
  const stored = storage.getItem(key);
  if (stored === null) return fallback;
  try {
    const value: unknown = JSON.parse(stored);
    if (Array.isArray(value) && value.length === 2 && value.every((size) => typeof size === 'number' && Number.isFinite(size))) {
      return [value[0] as number, value[1] as number];
    }
  } catch (error) {
    console.error('Failed to read the mail pane sizes:', error);
  }
  return fallback;
}
