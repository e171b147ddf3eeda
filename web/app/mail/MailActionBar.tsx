// The reading pane's action bar. The user's own message outside the inbox has no archive, trash
// or reminder buttons.
import {
  IconArchive,
  IconArchiveOff,
  IconArrowBackUp,
  IconArrowBackUpDouble,
  IconBookmark,
  IconBookmarkFilled,
  IconDots,
  IconEye,
  IconLoader2,
  IconRestore,
  IconTrash,
} from '@tabler/icons-react';
import { useState, type ReactNode } from 'react';
import { toast } from 'sonner';
import { Button } from '../kit/button';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSub,
  DropdownMenuSubContent,
  DropdownMenuSubTrigger,
  DropdownMenuTrigger,
} from '../kit/dropdown-menu';
import { Tooltip, TooltipContent, TooltipTrigger } from '../kit/tooltip';
import { profileMessages } from '../profile/messages';
import type { MailboxStateValue } from './mailbox-state';
import { MailReminderPicker } from './MailReminderPicker';
import { MessageViewsDialog } from './MessageViewsDialog';
import { mailMessages as text } from './messages';

function ActionButton({ label, onClick, disabled, children }: { label: string; onClick: () => void; disabled?: boolean; children: ReactNode }) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <Button type="button" variant="ghost" size="icon" aria-label={label} disabled={disabled} onClick={onClick}>
          {children}
        </Button>
      </TooltipTrigger>
      <TooltipContent>{label}</TooltipContent>
    </Tooltip>
  );
}

export function isOwnMessage(senderId: string | undefined, mailbox: string, userId: string | null): boolean {
  return !!userId && senderId === userId && mailbox !== 'inbox';
}

export function MailActionBar({ mailbox, userId, onLeave }: { mailbox: MailboxStateValue; userId: string | null; onLeave: () => void }) {
  const [viewsOpen, setViewsOpen] = useState(false);
  const message = mailbox.selectedMessage;
  const id = message?.id ?? '';
  const running = mailbox.actionLoading[id] ?? {};
  const own = isOwnMessage(message?.sender?.id, mailbox.type, userId);
  // A failed request has shown its toast already.
  const leaveAfter = (action: Promise<unknown>) => void action.then(onLeave, () => {});

  const archive = (archived: boolean) => (
    <ActionButton label={archived ? text.archive : text.unarchive} disabled={!message || running.archive} onClick={() => leaveAfter(mailbox.archiveMessage(id, archived))}>
      {archived ? <IconArchive aria-hidden="true" /> : <IconArchiveOff aria-hidden="true" />}
    </ActionButton>
  );
  const trash = (
    <ActionButton label={text.moveToTrash} disabled={!message || running.delete} onClick={() => leaveAfter(mailbox.deleteMessage(id, true))}>
      <IconTrash aria-hidden="true" />
    </ActionButton>
  );

  if (mailbox.type === 'deleted') {
    return (
      <div className="flex items-center gap-1 border-b p-2" role="toolbar">
        <ActionButton label={text.restore} disabled={!message || running.delete} onClick={() => leaveAfter(mailbox.deleteMessage(id, false))}>
          <IconRestore aria-hidden="true" />
        </ActionButton>
      </div>
    );
  }
  if (mailbox.type === 'archived') {
    return (
      <div className="flex items-center gap-1 border-b p-2" role="toolbar">
        {!own && archive(false)}
        {!own && trash}
      </div>
    );
  }
  const bookmarked = !!message?.bookmarked;
  return (
    <div className="flex items-center gap-1 border-b p-2" role="toolbar">
      {!own && archive(true)}
      {!own && trash}
      {!own && <MailReminderPicker message={message} disabled={!message} />}
      <ActionButton label={bookmarked ? text.removeBookmark : text.bookmark} disabled={!message || running.bookmark} onClick={() => void mailbox.bookmarkMessage(id, !bookmarked).catch(() => {})}>
        {running.bookmark ? (
          <IconLoader2 className="animate-spin" aria-hidden="true" />
        ) : bookmarked ? (
          <IconBookmarkFilled className="text-yellow-500" aria-hidden="true" />
        ) : (
          <IconBookmark aria-hidden="true" />
        )}
      </ActionButton>
      <span className="ms-auto flex items-center gap-1">
        <ActionButton label={text.reply} disabled={!message} onClick={() => mailbox.openReplyDialog('reply')}>
          <IconArrowBackUp aria-hidden="true" />
        </ActionButton>
        <ActionButton label={text.replyAll} disabled={!message} onClick={() => mailbox.openReplyDialog('replyAll')}>
          <IconArrowBackUpDouble aria-hidden="true" />
        </ActionButton>
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button type="button" variant="ghost" size="icon" aria-label={text.more} disabled={!message}>
              <IconDots aria-hidden="true" />
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent align="end">
            <DropdownMenuSub>
              <DropdownMenuSubTrigger>{profileMessages.quendorName}</DropdownMenuSubTrigger>
              <DropdownMenuSubContent>
                {[text.createTask, text.assignTask, text.unassignTask].map((label) => (
                  <DropdownMenuItem key={label} onSelect={() => toast.info(text.underDevelopment)}>
                    {label}
                  </DropdownMenuItem>
                ))}
              </DropdownMenuSubContent>
            </DropdownMenuSub>
            <DropdownMenuItem onSelect={() => setViewsOpen(true)}>
              <IconEye aria-hidden="true" />
              {text.viewers}
            </DropdownMenuItem>
          </DropdownMenuContent>
        </DropdownMenu>
      </span>
      {message && viewsOpen && <MessageViewsDialog messageId={message.id} open onOpenChange={setViewsOpen} />}
    </div>
  );
}
