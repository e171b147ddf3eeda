// One row of the conversation list, with its context menu.
import { BadgeCheckIcon, BellOffIcon, HashIcon, MegaphoneIcon, UserIcon } from 'lucide-react';
import { useState } from 'react';
import type { ChatConversation } from '../../contracts/chat';
import { EmojiText } from '../../emoji/EmojiText';
import { formatBadgeCount } from '../../format/digits';
import { formatFaListTime } from '../../format/dates';
import { cn } from '../../kit/cn';
import {
  ContextMenu,
  ContextMenuContent,
  ContextMenuItem,
  ContextMenuSeparator,
  ContextMenuSub,
  ContextMenuSubContent,
  ContextMenuSubTrigger,
  ContextMenuTrigger,
} from '../../kit/context-menu';
import { chatListMessages as text } from '../messages';
import { useMarkRead } from '../mutations';
import { useCachedLiveRoomCount } from '../../calls/live-room-queries';
import { ConversationAvatar } from './ConversationAvatar';
import { LiveRoomBadge } from './LiveRoomBadge';
import { DeleteConversationDialog, LeaveConversationDialog } from './ConversationDialogs';
import { conversationExitAction, conversationTypeNoun, type AvatarIdentity } from './conversation-rules';
import { messagePreview } from './message-preview';
import { MUTE_CHOICES, useConversationSettingsActions, useMuted } from './use-conversation-actions';

export const PREVIEW_MAX_CHARS = 60;

function TypeIcon({ type }: { type: ChatConversation['type'] }) {
  const className = 'size-3.5 shrink-0 text-muted-foreground';
  if (type === 'channel') return <MegaphoneIcon className={className} aria-hidden />;
  if (type === 'group') return <HashIcon className={className} aria-hidden />;
  if (type === 'direct') return <UserIcon className={className} aria-hidden />;
  return null;
}

export interface ConversationListItemProps {
  conversation: ChatConversation;
  title: string;
  avatar: AvatarIdentity;
  active: boolean;
  systemRole: string | null;
  onSelect: () => void;
}

export function ConversationListItem({ conversation, title, avatar, active, systemRole, onSelect }: ConversationListItemProps) {
  const muted = useMuted(conversation);
  const badge = formatBadgeCount(conversation.unreadCount);
  const time = conversation.lastMessage?.createdAt ?? conversation.updatedAt;
  const preview = messagePreview(conversation.lastMessage);
  const exit = conversationExitAction(conversation, systemRole);
  const [dialog, setDialog] = useState<'leave' | 'delete' | null>(null);
  const inCall = useCachedLiveRoomCount(conversation.id);

  const row = (
    <button
      type="button"
      onClick={onSelect}
      data-conversation-id={conversation.id}
      aria-current={active ? 'true' : undefined}
      className={cn('flex w-full items-center gap-3 rounded-md px-3 py-2 text-start hover:bg-accent', active && 'bg-primary/10')}
    >
      <ConversationAvatar conversation={conversation} identity={avatar} />
      <span className="flex min-w-0 flex-1 flex-col gap-0.5">
        <span className="flex items-center gap-1">
          <TypeIcon type={conversation.type} />
          <span className="truncate font-medium">{title}</span>
          {conversation.type === 'channel' && conversation.isOfficial && <BadgeCheckIcon className="size-4 shrink-0 text-primary" aria-label={text.officialChannel} />}
          <span className="ms-auto shrink-0 text-xs text-muted-foreground">{conversation.type === 'saved' && !conversation.lastMessage ? '' : formatFaListTime(time)}</span>
        </span>
        <span className="flex items-center gap-1 text-sm text-muted-foreground">
          <EmojiText className="min-w-0 flex-1 truncate" text={preview} maxLength={PREVIEW_MAX_CHARS} ellipsis="…" fallback={text.noMessage} />
          <LiveRoomBadge count={inCall} />
          {muted && <BellOffIcon className="size-3.5 shrink-0" aria-label={text.mutedIcon} role="img" />}
          {badge && (
            <span
              dir="ltr"
              data-slot="unread-badge"
              className={cn('min-w-5 shrink-0 rounded-full px-1.5 text-center text-xs leading-5', muted ? 'bg-muted-foreground/30 text-foreground' : 'bg-primary text-primary-foreground')}
            >
              {badge}
            </span>
          )}
        </span>
      </span>
    </button>
  );

  if (!conversation.membership && !exit) return row;
  return (
    <>
      <ContextMenu>
        <ContextMenuTrigger asChild>{row}</ContextMenuTrigger>
        <RowMenu conversation={conversation} muted={muted} exit={exit} onExit={setDialog} />
      </ContextMenu>
      {exit === 'leave' && <LeaveConversationDialog conversation={conversation} title={title} open={dialog === 'leave'} onOpenChange={(open) => setDialog(open ? 'leave' : null)} />}
      {exit === 'delete' && (
        <DeleteConversationDialog conversation={conversation} title={title} open={dialog === 'delete'} onOpenChange={(open) => setDialog(open ? 'delete' : null)} />
      )}
    </>
  );
}

function RowMenu({
  conversation,
  muted,
  exit,
  onExit,
}: {
  conversation: ChatConversation;
  muted: boolean;
  exit: 'leave' | 'delete' | null;
  onExit: (dialog: 'leave' | 'delete') => void;
}) {
  const { chooseMute, unmute, toggleArchive } = useConversationSettingsActions(conversation);
  const markRead = useMarkRead();
  const membership = conversation.membership;
  const noun = conversationTypeNoun(conversation.type);

  return (
    <ContextMenuContent>
      {membership && conversation.unreadCount > 0 && conversation.lastMessage && (
        <ContextMenuItem onSelect={() => markRead.mutate({ conversationId: conversation.id, messageId: conversation.lastMessage!.id })}>{text.markRead}</ContextMenuItem>
      )}
      {membership &&
        (muted ? (
          <ContextMenuItem onSelect={unmute}>{text.unmute}</ContextMenuItem>
        ) : (
          <ContextMenuSub>
            <ContextMenuSubTrigger>{text.mute}</ContextMenuSubTrigger>
            <ContextMenuSubContent>
              {MUTE_CHOICES.map((choice) => (
                <ContextMenuItem key={choice} onSelect={() => chooseMute(choice)}>
                  {text.muteChoices[choice]}
                </ContextMenuItem>
              ))}
            </ContextMenuSubContent>
          </ContextMenuSub>
        ))}
      {membership && <ContextMenuItem onSelect={toggleArchive}>{membership.isArchived ? text.unarchive : text.archive}</ContextMenuItem>}
      {membership && exit && <ContextMenuSeparator />}
      {exit === 'leave' && (
        <ContextMenuItem variant="destructive" onSelect={() => onExit('leave')}>
          {text.leaveOf(noun)}
        </ContextMenuItem>
      )}
      {exit === 'delete' && (
        <ContextMenuItem variant="destructive" onSelect={() => onExit('delete')}>
          {text.deleteOf(noun)}
        </ContextMenuItem>
      )}
    </ContextMenuContent>
  );
}
