// The reading pane's content: sender, date and subject, the recipients a reader may know of, the
// body (locked while encrypted), attachments and replies.
import { IconCheck, IconChevronDown } from '@tabler/icons-react';
import { useState } from 'react';
import { useSearchParams } from 'react-router';
import { EntityAvatar } from '../avatars/EntityAvatar';
import { formatFaDateTime } from '../format/dates';
import { toPersianDigits } from '../format/digits';
import { Badge } from '../kit/badge';
import { Button } from '../kit/button';
import { cn } from '../kit/cn';
import { Tooltip, TooltipContent, TooltipTrigger } from '../kit/tooltip';
import type { DisplayMessage } from './mail-display';
import { isMailDetail, type MailDetail, type MailRecipient, type MailRecord } from './mail-contracts';
import { EncryptedBody } from './EncryptedBody';
import { MailAttachments } from './MailAttachments';
import { MailBodyHtml } from './MailBodyHtml';
import { MailSubject } from './MailSubject';
import { mailMessages as text } from './messages';

function RecipientLine({ label, recipients }: { label: string; recipients: MailRecipient[] }) {
  if (recipients.length === 0) return null;
  return (
    <p className="flex flex-wrap items-center gap-2 text-sm">
      <span className="text-muted-foreground">{label}</span>
      {recipients.map((recipient) => (
        <Tooltip key={recipient.userId}>
          <TooltipTrigger asChild>
            <span className="inline-flex items-center gap-1" data-testid="mail-recipient">
              {recipient.user.fullName || text.unknownSender}
              <IconCheck className={cn('size-3', recipient.read ? 'text-green-600' : 'text-muted-foreground')} aria-label={recipient.read ? text.recipientRead : text.recipientUnread} />
            </span>
          </TooltipTrigger>
          <TooltipContent>{recipient.read ? text.recipientRead : text.recipientUnread}</TooltipContent>
        </Tooltip>
      ))}
    </p>
  );
}

function Replies({ replies }: { replies: MailDetail['replies'] }) {
  const [open, setOpen] = useState(false);
  const shown = replies.filter((reply) => reply !== null);
  if (shown.length === 0) return null;
  return (
    <section className="flex flex-col gap-2">
      <Button type="button" variant="ghost" className="justify-start gap-2" aria-expanded={open} onClick={() => setOpen(!open)}>
        {text.replies}
        <Badge variant="secondary">{toPersianDigits(shown.length)}</Badge>
        <IconChevronDown className={cn('transition-transform', open && 'rotate-180')} aria-hidden="true" />
      </Button>
      {open &&
        shown.map((reply) => (
          <div key={reply.id} className="flex gap-2 rounded-md border p-2">
            <EntityAvatar seed={reply.sender?.id || reply.sender?.fullName || reply.id} src={reply.sender?.avatarUrl ?? null} className="size-7" />
            <div className="flex min-w-0 flex-col text-sm">
              <span className="font-medium">{reply.sender?.fullName || text.unknownSender}</span>
              <span className="text-xs text-muted-foreground">{formatFaDateTime(reply.createdAt)}</span>
              <MailSubject subject={reply.subject || text.noSubject} />
              <span className="text-muted-foreground" dir="auto">
                {reply.snippet}
              </span>
            </div>
          </div>
        ))}
    </section>
  );
}

export interface MailContentHeaderProps {
  message: DisplayMessage;
  detail: MailRecord;
  own: boolean;
}

export function MailContentHeader({ message, detail, own }: MailContentHeaderProps) {
  const [, setSearchParams] = useSearchParams();
  const full = isMailDetail(detail) ? detail : null;
  const recipients = (full?.recipients ?? []).filter((recipient) => recipient.recipientType !== 'bcc');
  const encrypted = message.isEncrypted || detail.isEncrypted;
  const envelope = () => message.text || (full?.body ?? '');
  return (
    <article className="flex flex-col gap-4 p-4">
      <header className="flex flex-col gap-2">
        <div className="flex items-center gap-2">
          {!own && (
            <>
              <EntityAvatar seed={message.avatar_seed} src={message.avatar_url} className="size-9" />
              <span className="font-medium" data-testid="mail-sender">
                {message.name}
              </span>
            </>
          )}
          {full?.parent && (
            <Tooltip>
              <TooltipTrigger asChild>
                <Button
                  type="button"
                  variant="outline"
                  size="sm"
                  onClick={() => setSearchParams((params) => (params.delete('messageId'), params.set('id', full.parent!.id), params), { replace: true })}
                >
                  {text.parentMessage}
                </Button>
              </TooltipTrigger>
              <TooltipContent>{text.goToParent}</TooltipContent>
            </Tooltip>
          )}
          <span className="ms-auto text-xs text-muted-foreground">{formatFaDateTime(message.date)}</span>
        </div>
        <h2 className="text-lg font-bold">
          <MailSubject subject={message.subject} />
        </h2>
      </header>
      <div className="flex flex-col gap-1">
        <RecipientLine label={text.to} recipients={recipients.filter((recipient) => recipient.recipientType === 'to')} />
        <RecipientLine label={text.cc} recipients={recipients.filter((recipient) => recipient.recipientType === 'cc')} />
      </div>
      {encrypted ? <EncryptedBody envelope={envelope} /> : <MailBodyHtml html={message.text} />}
      {full && <MailAttachments attachments={full.attachments} />}
      {full && <Replies replies={full.replies} />}
      {/* The reply form of mail composing mounts here, driven by the mailbox state's reply flags. */}
    </article>
  );
}
