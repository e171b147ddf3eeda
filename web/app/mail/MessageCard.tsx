// One row of the mailbox list.
import { IconBookmarkFilled, IconLock, IconSend } from '@tabler/icons-react';
import { EntityAvatar } from '../avatars/EntityAvatar';
import { toPersianDigits } from '../format/digits';
import { formatFaRelative } from '../format/dates';
import { cn } from '../kit/cn';
import { displayMessage } from './mail-display';
import type { Mailbox, MailListItem } from './mail-contracts';
import { MailSubject } from './MailSubject';
import { mailMessages as text } from './messages';
import { ReminderBadge } from './ReminderBadge';

const SNIPPET_SHOWN = 300;

export function MessageCard({ message, mailbox, selected, onSelect }: { message: MailListItem; mailbox: Mailbox; selected: boolean; onSelect: (id: string) => void }) {
  const shown = displayMessage(message);
  const outgoing = mailbox === 'sent' || mailbox === 'draft';
  return (
    <button
      type="button"
      data-testid="mail-card"
      data-message-id={message.id}
      aria-current={selected || undefined}
      onClick={() => onSelect(message.id)}
      className={cn('flex w-full flex-col gap-1 border-b px-3 py-2 text-start hover:bg-accent', selected && 'bg-accent')}
    >
      <span className="flex w-full items-center gap-2">
        {outgoing ? (
          <span className="flex items-center gap-1">
            <IconSend className="size-4" aria-hidden="true" />
            <span className="rounded-full bg-muted px-1.5 text-xs">{message.recipientCount > 0 ? toPersianDigits(message.recipientCount) : text.noRecipients}</span>
          </span>
        ) : (
          <>
            <EntityAvatar seed={shown.avatar_seed} src={shown.avatar_url} alt="" className="size-6" />
            <span className={cn('truncate text-sm', !message.read && 'font-bold')}>{shown.name}</span>
            {!message.read && <span className="size-2 shrink-0 rounded-full bg-blue-500" data-testid="unread-dot" />}
          </>
        )}
        {message.remindAt && <ReminderBadge remindAt={message.remindAt} repeat={message.remindRepeat} />}
        {message.bookmarked && <IconBookmarkFilled className="size-4 text-yellow-500" aria-hidden="true" />}
        <span className="ms-auto shrink-0 text-xs text-muted-foreground">{formatFaRelative(message.createdAt)}</span>
      </span>
      <span className="flex w-full items-center gap-1 text-sm">
        {message.isEncrypted && <IconLock className="size-4 shrink-0" aria-hidden="true" />}
        <MailSubject subject={shown.subject} />
      </span>
      <span className="line-clamp-2 w-full text-xs text-muted-foreground" dir="auto">
        {message.isEncrypted ? (
          <span className="inline-flex items-center gap-1">
            <IconLock className="size-3" aria-hidden="true" />
            {text.encryptedExcerpt}
          </span>
        ) : (
          message.snippet.slice(0, SNIPPET_SHOWN)
        )}
      </span>
    </button>
  );
}
