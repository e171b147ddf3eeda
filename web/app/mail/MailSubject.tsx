import { IconArrowBackUp } from '@tabler/icons-react';
import { cn } from '../kit/cn';
import { splitReplySubject } from './mail-display';

export function MailSubject({ subject, className }: { subject: string; className?: string }) {
  const { isReply, shown } = splitReplySubject(subject);
  return (
    <span className={cn('inline-flex min-w-0 items-center gap-1', className)}>
      {isReply && <IconArrowBackUp className="size-4 shrink-0 text-muted-foreground" aria-hidden="true" data-testid="reply-marker" />}
      <span className="truncate" dir="auto">
        {shown}
      </span>
    </span>
  );
}
