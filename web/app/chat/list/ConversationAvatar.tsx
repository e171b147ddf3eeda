// A conversation's picture: a bookmark for saved messages, else the generated avatar of its peer
// or of itself (a rounded square for official channels).
import { BookmarkIcon } from 'lucide-react';
import { EntityAvatar } from '../../avatars/EntityAvatar';
import type { ChatConversation } from '../../contracts/chat';
import { cn } from '../../kit/cn';
import { chatListMessages as text } from '../messages';
import type { AvatarIdentity } from './conversation-rules';

export function ConversationAvatar({ conversation, identity, className }: { conversation: Pick<ChatConversation, 'type'>; identity: AvatarIdentity; className?: string }) {
  if (conversation.type === 'saved') {
    return (
      <span className={cn('inline-flex size-10 shrink-0 items-center justify-center rounded-full bg-primary text-primary-foreground', className)}>
        <BookmarkIcon className="size-5" aria-label={text.savedMessages} />
      </span>
    );
  }
  return (
    <EntityAvatar
      seed={identity.id}
      src={identity.avatarUrl}
      alt={identity.name || text.avatar}
      variant={conversation.type === 'direct' ? 'beam' : 'bauhaus'}
      className={cn('size-10', identity.isOfficial && '[&>span]:rounded-lg', className)}
    />
  );
}
