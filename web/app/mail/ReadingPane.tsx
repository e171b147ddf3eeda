// The reading pane: nothing chosen, the draft editor's place, or the action bar over the message.
import { IconMail } from '@tabler/icons-react';
import { Fragment } from 'react';
import { apiErrorMessage } from '../api/api-errors';
import { LoadFailed } from '../kit/load-failed';
import { Skeleton } from '../kit/skeleton';
import { DraftEditor } from './compose/DraftEditor';
import { MailReplyForm } from './compose/MailReplyForm';
import { isMailDetail } from './mail-contracts';
import type { MailboxStateValue } from './mailbox-state';
import { isOwnMessage, MailActionBar } from './MailActionBar';
import { MailContentHeader } from './MailContentHeader';
import { mailMessages as text } from './messages';

export function ReadingPane({ mailbox, userId, onLeave }: { mailbox: MailboxStateValue; userId: string | null; onLeave: () => void }) {
  const record = mailbox.selectedMessage;
  const shown = mailbox.displayMessage;
  const detail = mailbox.selectedQuery;
  // The list's own copy of the mail may stand in while its detail loads; a failed detail is
  // still a failed load.
  if (mailbox.selectedMessageId && detail.isError && !(record && isMailDetail(record))) {
    return <LoadFailed className="m-4 w-auto" title={text.messageFailed} detail={apiErrorMessage(detail.error)} onRetry={() => void detail.refetch()} />;
  }
  if (mailbox.type === 'draft' && record) {
    // A draft opens in the draft editor; until its detail arrives, skeletons.
    if (!isMailDetail(record)) return <Skeleton className="m-4 h-40" />;
    if (record.status === 'draft') return <DraftEditor key={record.id} draft={record} onClose={onLeave} />;
  }
  if (!record || !shown) {
    return (
      <div className="flex h-full flex-col items-center justify-center gap-2 text-muted-foreground">
        <IconMail className="size-12" aria-hidden="true" />
        <p>{text.noMessageSelected}</p>
      </div>
    );
  }
  return (
    <div className="flex h-full min-h-0 flex-col">
      <MailActionBar mailbox={mailbox} userId={userId} onLeave={onLeave} />
      <div className="min-h-0 flex-1 overflow-y-auto">
        {/* One mail at a time: a new selection replaces both, so it starts locked again, with no
            key entered and no reply begun. */}
        <Fragment key={record.id}>
          <MailContentHeader message={shown} detail={record} own={isOwnMessage(record.sender?.id, mailbox.type, userId)} />
          {isMailDetail(record) && <MailReplyForm mailbox={mailbox} parent={record} userId={userId} />}
        </Fragment>
      </div>
    </div>
  );
}
