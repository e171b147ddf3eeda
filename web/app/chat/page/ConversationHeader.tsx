// The bar above a conversation: who or what it is, its status or who is typing, the call
// button, search and the information panel; and the search bar that takes its place.
import { useAtomValue, useSetAtom } from 'jotai';
import { ArrowRightIcon, ChevronDownIcon, ChevronUpIcon, Loader2Icon, MoreVerticalIcon, PhoneIcon, SearchIcon, XIcon } from 'lucide-react';
import { useNavigate } from 'react-router';
import type { ChatConversation } from '../../contracts/chat';
import type { LiveRoom } from '../../contracts/chat-socket';
import { primeCallJoinGesture } from '../../calls/audio/prime-gesture';
import { activeCallAtom, callIntentAtom } from '../../calls/atoms';
import { useLiveRoom } from '../../calls/live-room-queries';
import { Button } from '../../kit/button';
import { cn } from '../../kit/cn';
import { Input } from '../../kit/input';
import { TextShimmer } from '../../kit/text-shimmer';
import { useIsMobile } from '../../kit/use-is-mobile';
import { presenceByUserIdAtom } from '../atoms';
import { ConversationAvatar } from '../list/ConversationAvatar';
import { LiveRoomBadge } from '../list/LiveRoomBadge';
import { useConversationPresentation } from '../list/use-presentation';
import { chatPageMessages as text } from '../messages';
import { typingText } from '../messages/bubble-rules';
import { connStateAtom } from '../socket/connection-state';
import type { useMessageSearch } from './use-message-search';

export function ConnectionIndicator() {
  const state = useAtomValue(connStateAtom);
  if (state === 'online') return null;
  const offline = state === 'offline';
  return (
    <span data-slot="connection-indicator" className={cn('flex items-center gap-1 text-xs', offline ? 'text-destructive' : 'text-amber-600')}>
      <span className={cn('size-2 rounded-full', offline ? 'bg-destructive' : 'animate-pulse bg-amber-500')} />
      {offline ? text.offline : text.connecting}
    </span>
  );
}

export function statusText(conversation: ChatConversation, online: boolean): string {
  if (conversation.type === 'saved') return text.savedStatus;
  if (conversation.type === 'direct') return online ? text.online : text.offline;
  return text.memberCount(String(conversation.memberCount));
}

function StatusLine({ conversation, typing, peerId }: { conversation: ChatConversation; typing: readonly string[]; peerId: string | null }) {
  const presence = useAtomValue(presenceByUserIdAtom);
  const online = peerId !== null && presence[peerId] === 'online';
  const typingLine = typingText(typing);
  return (
    <div data-slot="status-line" className="h-4 overflow-hidden text-xs text-muted-foreground">
      {typingLine ? (
        <TextShimmer duration={1.8} className="motion-safe:animate-in motion-safe:slide-in-from-bottom-2">{typingLine}</TextShimmer>
      ) : (
        <span className="flex items-center gap-1 motion-safe:animate-in motion-safe:slide-in-from-top-2">
          {conversation.type === 'direct' && online && <span className="size-2 rounded-full bg-green-500" />}
          {statusText(conversation, online)}
        </span>
      )}
    </div>
  );
}

function CallArea({ conversation }: { conversation: ChatConversation }) {
  const { data: room } = useLiveRoom(conversation.id);
  return (
    <>
      <LiveRoomBadge count={room?.participantIds.length ?? 0} />
      {(conversation.type === 'direct' || conversation.type === 'group') && <CallButton conversation={conversation} room={room ?? null} />}
    </>
  );
}

function CallButton({ conversation, room }: { conversation: ChatConversation; room: LiveRoom | null }) {
  const activeCall = useAtomValue(activeCallAtom);
  const setIntent = useSetAtom(callIntentAtom);
  const inThisCall = activeCall?.conversationId === conversation.id;
  const label = inThisCall ? text.inThisCall : room ? text.joinCall : text.startCall;
  return (
    <Button
      size="icon"
      variant="ghost"
      aria-label={label}
      title={label}
      disabled={inThisCall}
      className={cn(room && !inThisCall && 'text-green-600')}
      onClick={() => {
        primeCallJoinGesture();
        setIntent({ conversationId: conversation.id, conversationName: conversation.name });
      }}
    >
      <PhoneIcon />
    </Button>
  );
}

interface HeaderProps {
  conversation: ChatConversation;
  typing: readonly string[];
  onOpenInfo(): void;
  onOpenSearch(): void;
}

export function ConversationHeader({ conversation, typing, onOpenInfo, onOpenSearch }: HeaderProps) {
  const isMobile = useIsMobile();
  const navigate = useNavigate();
  const { title, avatar, peer } = useConversationPresentation(conversation);
  return (
    <header data-slot="conversation-header" className="flex items-center gap-2 border-b px-3 py-2">
      {isMobile && (
        <Button size="icon" variant="ghost" aria-label={text.back} onClick={() => navigate('/panel/chat')}>
          <ArrowRightIcon />
        </Button>
      )}
      <ConversationAvatar conversation={conversation} identity={avatar} className="size-9" />
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-2">
          <h2 className="truncate font-medium">{title}</h2>
          <ConnectionIndicator />
        </div>
        <StatusLine conversation={conversation} typing={typing} peerId={peer?.id ?? null} />
      </div>
      <CallArea conversation={conversation} />
      <Button size="icon" variant="ghost" aria-label={text.search} title={text.search} onClick={onOpenSearch}>
        <SearchIcon />
      </Button>
      <Button size="icon" variant="ghost" aria-label={text.more} onClick={onOpenInfo}>
        <MoreVerticalIcon />
      </Button>
    </header>
  );
}

export function ConversationSearchBar({ search }: { search: ReturnType<typeof useMessageSearch> }) {
  const none = search.searching && !search.loading && search.count === 0;
  return (
    <div data-slot="conversation-search" className="flex items-center gap-2 border-b px-3 py-2">
      <Input
        autoFocus
        placeholder={text.searchPlaceholder}
        aria-label={text.searchPlaceholder}
        value={search.query}
        onChange={(event) => search.setQuery(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Escape') search.close();
          else if (event.key === 'Enter') {
            event.preventDefault();
            if (event.shiftKey) search.stepNewer();
            else search.stepOlder();
          }
        }}
      />
      <span role="status" className={cn('min-w-12 text-center text-xs', none && 'text-destructive')} dir="ltr">
        {search.searching && search.loading ? <Loader2Icon className="mx-auto size-4 animate-spin" /> : none ? text.notFound : search.count > 0 ? `${search.activeIndex + 1}/${search.count}${search.hasMore ? '+' : ''}` : ''}
      </span>
      <Button size="icon" variant="ghost" aria-label={text.older} disabled={search.count === 0} onClick={search.stepOlder}>
        <ChevronUpIcon />
      </Button>
      <Button size="icon" variant="ghost" aria-label={text.newer} disabled={search.count === 0} onClick={search.stepNewer}>
        <ChevronDownIcon />
      </Button>
      <Button size="icon" variant="ghost" aria-label={text.closeSearch} onClick={search.close}>
        <XIcon />
      </Button>
    </div>
  );
}
