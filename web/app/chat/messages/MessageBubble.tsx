// One message in one of its five layouts, with its menus while not selecting.
import { memo, useState, type ReactNode } from 'react';
import type { ChatMessage } from '../../contracts/chat';
import { cn } from '../../kit/cn';
import { MessageOriginProvider } from '../audio/origins';
import { AudioAttachment, VoiceAttachment } from '../audio/players';
import { messageListMessages as text } from '../messages';
import { bubbleLayout, hasText, isBigEmoji } from './bubble-rules';
import type { MessageActions } from './message-actions';
import { MessageBody } from './MessageBody';
import { MessageHoverMenu, type MenuProps } from './MessageMenus';
import { MessageAttachments } from '../attachments/MessageAttachments';
import { footerMeta, ForwardedFrom, ReplyQuote, StickyNoteMessageCard, SystemMessageRow } from './MessageParts';
import { MessageReactions } from './MessageReactions';

export interface MessageBubbleProps {
  message: ChatMessage;
  own: boolean;
  read: boolean;
  showSenderName: boolean;
  names: ReadonlyMap<string, string>;
  userId: string;
  highlighted: boolean;
  highlightText: string | null;
  actions: MessageActions;
  // Without menus while messages are being selected.
  menus: boolean;
  onContextMenu: (menu: MenuProps, x: number, y: number) => void;
}

// Touch screens have no hover: their menu is always there.
// One query for every row: a fresh query per row is costly while rows mount during a scroll.
let coarseQuery: MediaQueryList | null | undefined;
const coarsePointer = () => (coarseQuery ??= globalThis.matchMedia?.('(hover: none), (pointer: coarse)') ?? null)?.matches ?? false;

// Called, not mounted, like the other stateless parts of a row: each component a row mounts is
// paid again for every row scrolled in.
function bubbleContent(props: MessageBubbleProps): ReactNode {
  const { message, own, read, names, userId, actions } = props;
  const layout = bubbleLayout(message);
  const meta = footerMeta(message, own, userId, read);
  // Parts a message does not have are left out, not drawn as nothing: rows mount by the dozen.
  const reactions = message.reactions.length > 0 && (
    <MessageReactions messageId={message.id} reactions={message.reactions} userId={userId} names={names} onReact={(emoji) => actions.react(message.id, emoji)} />
  );
  const failed = message._status === 'failed';
  const colours = own ? 'bg-slate-700 text-slate-50 dark:bg-slate-600' : 'bg-white/80 text-foreground dark:bg-white/10';
  const corner = own ? 'rounded-2xl rounded-ee-sm' : 'rounded-2xl rounded-es-sm';
  const surface = cn(colours, own ? 'rounded-ee-sm' : 'rounded-es-sm');
  if (layout === 'sticky-note') {
    return (
      <div className={cn('flex max-w-[70%] flex-col gap-1', failed && 'opacity-60')}>
        {message.forwardedFrom && <ForwardedFrom origin={message.forwardedFrom} names={names} />}
        <ReplyQuote message={message} names={names} onClick={() => message.replyToId && actions.scrollToMessage(message.replyToId)} />
        <StickyNoteMessageCard content={message.content} footer={<>{reactions}{meta}</>} />
      </div>
    );
  }
  if (layout === 'standalone') {
    const { menus, onContextMenu } = props;
    // The box caps itself at the album width; a share of this shrink-to-fit row would shrink it.
    return (
      <div className="flex min-w-0 flex-col gap-1">
        <MessageAttachments
          attachments={message.attachments}
          standalone={{
            meta,
            caption: hasText(message) ? <MessageBody message={message} highlight={props.highlightText} big={false} /> : null,
            captionSurface: colours,
            corner,
            failed,
            openMenu: menus ? (attachment, x, y) => onContextMenu({ message, own, userId, actions, attachment }, x, y) : undefined,
          }}
        />
        {reactions}
      </div>
    );
  }
  if (layout === 'audio') {
    const [sound] = message.attachments;
    const Player = sound?.category === 'voice' ? VoiceAttachment : AudioAttachment;
    return (
      <div className={cn('flex max-w-[70%] flex-col gap-1', failed && 'opacity-60')}>
        {sound && <Player attachment={sound} meta={meta} />}
        {reactions}
      </div>
    );
  }
  const big = isBigEmoji(message);
  return (
    <div
      data-slot="message-bubble"
      className={cn('flex max-w-[70%] flex-col gap-1 rounded-2xl px-3 py-2', !big && 'min-w-[120px]', big ? 'bg-transparent' : surface, failed && 'border border-destructive opacity-60')}
    >
      {props.showSenderName && <div className="text-xs font-medium text-sky-600">{message.sender?.fullName?.trim() || names.get(message.senderId) || text.someone}</div>}
      {message.forwardedFrom && <ForwardedFrom origin={message.forwardedFrom} names={names} />}
      {message.replyTo && <ReplyQuote message={message} names={names} onClick={() => message.replyToId && actions.scrollToMessage(message.replyToId)} />}
      {message.attachments.length > 0 && <MessageAttachments attachments={message.attachments} />}
      {(message.attachments.length === 0 || hasText(message)) && <MessageBody message={message} highlight={props.highlightText} big={big} />}
      {reactions ? (
        <div className="flex items-end justify-between gap-2">
          {reactions}
          {meta}
        </div>
      ) : (
        meta
      )}
    </div>
  );
}

// Only players read the message's origin: other rows go without the provider.
function withOrigin(message: ChatMessage, names: ReadonlyMap<string, string>, children: ReactNode): ReactNode {
  if (!message.attachments.some((attachment) => attachment.category === 'voice' || attachment.category === 'audio')) return children;
  return (
    <MessageOriginProvider messageId={message.id} senderName={message.sender?.fullName?.trim() || names.get(message.senderId) || text.someone}>
      {children}
    </MessageOriginProvider>
  );
}

export const MessageBubble = memo(function MessageBubble(props: MessageBubbleProps) {
  const [sticky, setSticky] = useState(false);
  const [hovered, setHovered] = useState(false);
  // The tint fades in and out; only a row being tinted or untinted carries the transition.
  const [wasHighlighted, setWasHighlighted] = useState(props.highlighted);
  const [fading, setFading] = useState(false);
  if (wasHighlighted !== props.highlighted) {
    setWasHighlighted(props.highlighted);
    setFading(true);
  }
  const { message, own } = props;
  if (message.kind !== 'user') return <SystemMessageRow message={message} />;
  const showMenu = props.menus && (hovered || sticky || coarsePointer());
  return (
    <div
      data-message-id={message.id}
      data-status={message._status ?? 'sent'}
      data-highlighted={props.highlighted || undefined}
      onPointerEnter={() => setHovered(true)}
      onPointerLeave={() => setHovered(false)}
      onFocus={() => setHovered(true)}
      onBlur={(event) => !event.currentTarget.contains(event.relatedTarget as Node | null) && setHovered(false)}
      onContextMenu={(event) => {
        if (!props.menus) return;
        event.preventDefault();
        props.onContextMenu({ message, own, userId: props.userId, actions: props.actions }, event.clientX, event.clientY);
      }}
      onTransitionEnd={(event) => event.target === event.currentTarget && !props.highlighted && setFading(false)}
      className={cn(
        'group/message flex items-end gap-1 rounded-lg',
        (props.highlighted || fading) && 'transition-colors duration-700',
        own ? 'flex-row' : 'flex-row-reverse',
        props.highlighted && 'bg-sky-200/50 dark:bg-sky-900/40',
      )}
    >
      {withOrigin(message, props.names, bubbleContent(props))}
      <div className="w-[7.5rem] shrink-0">
        {showMenu && <MessageHoverMenu message={message} own={own} userId={props.userId} actions={props.actions} onStickyChange={setSticky} />}
      </div>
    </div>
  );
});
