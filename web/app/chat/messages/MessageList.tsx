// The conversation's messages, oldest at the top, in sender groups under day separators,
// virtualised; loads pages at both ends, follows new messages and scrolls to requested ones.
import { ArrowDownIcon, CheckIcon } from 'lucide-react';
import { memo, useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { Virtuoso, type VirtuosoHandle } from 'react-virtuoso';
import type { ChatMessage } from '../../contracts/chat';
import { EntityAvatar } from '../../avatars/EntityAvatar';
import { cn } from '../../kit/cn';
import { PageLoader } from '../../kit/page-loader';
import { Skeleton } from '../../kit/skeleton';
import { messageListMessages as text } from '../messages';
import { buildSenderGroups, reconcileVirtualWindow, VIRTUAL_INDEX_ORIGIN, type SenderGroup } from './grouping';
import type { MessageActions } from './message-actions';
import { MessageBubble, type MessageBubbleProps } from './MessageBubble';
import { MentionCardHost } from './MentionUserCard';
import { usePreparedBodies } from './MessageBody';
import { MessageContextMenu, useMessageContextMenu } from './MessageMenus';
import { AT_BOTTOM_THRESHOLD_PX, HIGHLIGHT_MS, showJumpToLatest } from './scroll-rules';
import { useMessageReveal } from './use-message-reveal';
import { useScrollAnchor } from './use-scroll-anchor';
import { useStickToBottom } from './use-stick-to-bottom';

export const OVERSCAN_PX = 600;
const NO_MESSAGES: readonly ChatMessage[] = [];

export interface MessageListProps {
  active: boolean;
  messages: readonly ChatMessage[];
  pageStartIds: ReadonlySet<string>;
  loading: boolean;
  loadingOlder: boolean;
  hasOlder: boolean;
  loadingNewer: boolean;
  hasNewer: boolean;
  userId: string;
  names: ReadonlyMap<string, string>;
  readBy: ReadonlySet<string>;
  pendingScrollId: string | null;
  searchMatchId: string | null;
  searchText: string | null;
  scrollToLatest: number;
  selectedIds: readonly string[];
  hideAvatars: boolean;
  onLoadOlder(): void;
  onLoadNewer(): void;
  onJumpToLatest(): void;
  onJumpToMessage(messageId: string): void;
  onPendingScrollHandled(): void;
  actions: Omit<MessageActions, 'scrollToMessage'>;
}

function useVirtualWindow(groups: SenderGroup[]) {
  const state = useRef<{ ids: string[]; first: number }>({ ids: [], first: VIRTUAL_INDEX_ORIGIN });
  return useMemo(() => {
    const ids = groups.map((group) => group.id);
    const first = reconcileVirtualWindow(state.current.ids, state.current.first, ids);
    state.current = { ids, first };
    return first;
  }, [groups]);
}

const sameGroup = (a: SenderGroup, b: SenderGroup) =>
  a.senderId === b.senderId &&
  a.isOwn === b.isOwn &&
  a.isSystem === b.isSystem &&
  a.showDateSeparator === b.showDateSeparator &&
  a.dateLabel === b.dateLabel &&
  a.messages.length === b.messages.length &&
  a.messages.every((message, index) => message === b.messages[index]);

// Groups are built anew for every page; one whose messages are the same objects as before stays
// the same object, so that its mounted row is not drawn again.
function useKeptGroups(groups: SenderGroup[]): SenderGroup[] {
  const previous = useRef<ReadonlyMap<string, SenderGroup>>(new Map());
  return useMemo(() => {
    const kept = groups.map((group) => {
      const before = previous.current.get(group.id);
      return before && sameGroup(before, group) ? before : group;
    });
    previous.current = new Map(kept.map((group) => [group.id, group]));
    return kept;
  }, [groups]);
}

function SelectableRow({ id, selected, onToggle, children }: { id: string; selected: boolean; onToggle: (id: string) => void; children: React.ReactNode }) {
  return (
    <div
      role="checkbox"
      aria-checked={selected}
      tabIndex={0}
      data-slot="selectable-message"
      onClick={() => onToggle(id)}
      onKeyDown={(event: KeyboardEvent) => {
        if (event.key === ' ' || event.key === 'Enter') {
          event.preventDefault();
          onToggle(id);
        }
      }}
      className={cn('flex cursor-pointer items-center gap-2 rounded-lg px-1', selected && 'bg-sky-100/60 dark:bg-sky-900/30')}
    >
      <span className={cn('grid size-5 shrink-0 place-items-center rounded-full border', selected && 'border-sky-500 bg-sky-500 text-white')}>{selected && <CheckIcon className="size-3.5" />}</span>
      <div className="min-w-0 flex-1 [&_*]:pointer-events-none">{children}</div>
    </div>
  );
}

// What every row reads besides its own group, in one object that changes only when one of them does.
interface RowContext {
  userId: string;
  readBy: ReadonlySet<string>;
  names: ReadonlyMap<string, string>;
  hideAvatars: boolean;
  highlightId: string | null;
  searchMatchId: string | null;
  searchText: string | null;
  selecting: boolean;
  selected: ReadonlySet<string>;
  actions: MessageActions;
  toggleSelect: (id: string) => void;
  onContextMenu: MessageBubbleProps['onContextMenu'];
}

function bubbleProps(message: ChatMessage, group: SenderGroup, index: number, row: RowContext): MessageBubbleProps {
  return {
    message,
    own: group.isOwn,
    read: row.readBy.has(message.id),
    showSenderName: index === 0 && !group.isOwn && !row.hideAvatars,
    names: row.names,
    userId: row.userId,
    highlighted: row.highlightId === message.id,
    highlightText: row.searchMatchId === message.id ? row.searchText : null,
    actions: row.actions,
    menus: !row.selecting,
    onContextMenu: row.onContextMenu,
  };
}

// A new read set for every page loaded changes the read marks of few groups: the others keep theirs.
function sameRow(previous: { group: SenderGroup; row: RowContext }, next: { group: SenderGroup; row: RowContext }): boolean {
  if (previous.group !== next.group) return false;
  const before = previous.row;
  const after = next.row;
  if (before === after) return true;
  for (const key of Object.keys(after) as (keyof RowContext)[]) {
    if (key !== 'readBy' && before[key] !== after[key]) return false;
  }
  return next.group.messages.every((message) => before.readBy.has(message.id) === after.readBy.has(message.id));
}

// The list draws its items again on every scroll step; a group whose props are unchanged stops there.
const GroupRow = memo(function GroupRow({ group, row }: { group: SenderGroup; row: RowContext }) {
  return (
    <div className="pt-3" data-group-id={group.id}>
      {group.showDateSeparator && (
        <div data-slot="date-separator" className="mb-2 flex items-center gap-2 px-4 text-xs text-muted-foreground">
          <span className="h-px flex-1 bg-border" />
          <span>{group.dateLabel}</span>
          <span className="h-px flex-1 bg-border" />
        </div>
      )}
      {group.isSystem ? (
        group.messages.map((message) => <MessageBubble key={message.id} {...bubbleProps(message, group, 0, row)} />)
      ) : (
        <div className={cn('flex items-end gap-2 px-4', group.isOwn ? 'flex-row' : 'flex-row-reverse')}>
          {!row.hideAvatars && !group.isOwn && (
            <div className="sticky bottom-2 w-8 shrink-0 self-end">
              <EntityAvatar seed={group.senderId} className="size-8" presenceMode="hidden" />
            </div>
          )}
          <div className={cn('flex min-w-0 flex-1 flex-col gap-2', group.isOwn ? 'items-start' : 'items-end')}>
            {group.messages.map((message, index) => {
              const bubble = <MessageBubble key={message.id} {...bubbleProps(message, group, index, row)} />;
              return row.selecting ? (
                <SelectableRow key={message.id} id={message.id} selected={row.selected.has(message.id)} onToggle={row.toggleSelect}>
                  {bubble}
                </SelectableRow>
              ) : (
                bubble
              );
            })}
          </div>
        </div>
      )}
    </div>
  );
}, sameRow);

// One component type each for the list's life, fed through the list's context: a new type at each
// drawing would mount them afresh with every page.
interface ListEnds {
  loadingOlder: boolean;
  loadingNewer: boolean;
}
function ListHeader({ context }: { context?: ListEnds }) {
  return context?.loadingOlder ? <Skeleton data-testid="history-loading-indicator" className="mx-auto mt-3 h-6 w-1/2" /> : null;
}
function ListFooter({ context }: { context?: ListEnds }) {
  return context?.loadingNewer ? <Skeleton className="mx-auto my-3 h-6 w-1/2" /> : <div className="h-3" />;
}
const LIST_ENDS = { Header: ListHeader, Footer: ListFooter };
const groupKey = (_index: number, group: SenderGroup) => group.id;

export function MessageList(props: MessageListProps) {
  const { messages, pageStartIds, userId, active, loading } = props;
  const list = useRef<VirtuosoHandle>(null);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  // One function for the list's life: the list detaches and attaches its scroller again whenever
  // this changes, setting the state above twice, and a new one per drawing lets a stream of
  // drawings (messages arriving elsewhere while the reader scrolls) feed itself until React stops it.
  const takeScroller = useCallback((element: HTMLElement | Window | null) => setScroller(element instanceof HTMLElement ? element : null), []);
  const groups = useKeptGroups(useMemo(() => buildSenderGroups(messages, pageStartIds, userId), [messages, pageStartIds, userId]));
  const firstItemIndex = useVirtualWindow(groups);
  usePreparedBodies(active ? messages : NO_MESSAGES);
  const lastId = messages[messages.length - 1]?.id ?? null;
  const stick = useStickToBottom(list, scroller, lastId, !props.hasNewer);
  const anchor = useScrollAnchor(list, scroller, groups, active && !loading && messages.length > 0, active, lastId, stick.isAtBottom);
  const [highlightId, setHighlightId] = useState<string | null>(null);
  const highlightTimer = useRef<number | undefined>(undefined);
  const selecting = props.selectedIds.length > 0;
  const selected = useMemo(() => new Set(props.selectedIds), [props.selectedIds]);

  const groupIndexOf = useCallback((messageId: string) => groups.findIndex((group) => group.messages.some((message) => message.id === messageId)), [groups]);

  const highlight = useCallback((messageId: string) => {
    setHighlightId(messageId);
    window.clearTimeout(highlightTimer.current);
    highlightTimer.current = window.setTimeout(() => setHighlightId(null), HIGHLIGHT_MS);
  }, []);
  const reveal = useMessageReveal(list, scroller, groupIndexOf, highlight);

  const scrollToMessage = useCallback(
    (messageId: string, fallback: boolean): boolean => {
      if (groupIndexOf(messageId) < 0) {
        if (fallback) props.onJumpToMessage(messageId);
        return false;
      }
      if (!scroller) return false;
      anchor.release();
      stick.stopFollowing();
      reveal(messageId);
      return true;
    },
    [groupIndexOf, scroller, anchor, stick, reveal, props],
  );

  useEffect(() => () => window.clearTimeout(highlightTimer.current), []);

  const { pendingScrollId, onPendingScrollHandled } = props;
  useEffect(() => {
    if (!pendingScrollId || !active || loading) return;
    const frame = requestAnimationFrame(() => {
      if (scrollToMessage(pendingScrollId, false)) onPendingScrollHandled();
    });
    return () => cancelAnimationFrame(frame);
  }, [pendingScrollId, active, loading, scrollToMessage, onPendingScrollHandled, groups]);

  // After a jump to the newest page, follow once the newer pages are gone.
  const wantsLatest = useRef(false);
  const jumpToLatest = useCallback(() => {
    anchor.release();
    if (props.hasNewer) {
      wantsLatest.current = true;
      props.onJumpToLatest();
    } else stick.follow();
  }, [anchor, props, stick]);
  useEffect(() => {
    if (wantsLatest.current && !props.hasNewer && groups.length > 0) {
      wantsLatest.current = false;
      stick.follow();
    }
  }, [props.hasNewer, groups.length, stick]);
  const latestCounter = useRef(props.scrollToLatest);
  useEffect(() => {
    if (latestCounter.current === props.scrollToLatest) return;
    latestCounter.current = props.scrollToLatest;
    jumpToLatest();
  }, [props.scrollToLatest, jumpToLatest]);

  // Stable across page loads, so that mounted bubbles do not draw again for every new page.
  const scrollToMessageRef = useRef(scrollToMessage);
  scrollToMessageRef.current = scrollToMessage;
  const actions: MessageActions = useMemo(() => ({ ...props.actions, scrollToMessage: (id: string) => void scrollToMessageRef.current(id, true) }), [props.actions]);
  const contextMenu = useMessageContextMenu();
  const { readBy, names, hideAvatars, searchMatchId, searchText } = props;
  const { toggleSelect } = props.actions;
  const row: RowContext = useMemo(
    () => ({ userId, readBy, names, hideAvatars, highlightId, searchMatchId, searchText, selecting, selected, actions, toggleSelect, onContextMenu: contextMenu.open }),
    [userId, readBy, names, hideAvatars, highlightId, searchMatchId, searchText, selecting, selected, actions, toggleSelect, contextMenu.open],
  );

  const ends: ListEnds = useMemo(() => ({ loadingOlder: props.loadingOlder, loadingNewer: props.loadingNewer }), [props.loadingOlder, props.loadingNewer]);
  const itemContent = useCallback((_index: number, group: SenderGroup) => <GroupRow group={group} row={row} />, [row]);

  if (loading && messages.length === 0) return <PageLoader />;
  if (messages.length === 0) return <div className="m-auto text-sm text-muted-foreground">{text.empty}</div>;

  return (
    <div className="relative flex min-h-0 flex-1 flex-col" data-slot="message-list">
      <Virtuoso
        ref={list}
        scrollerRef={takeScroller}
        className="flex-1"
        data={groups}
        firstItemIndex={firstItemIndex}
        initialTopMostItemIndex={{ index: 'LAST', align: 'end' }}
        computeItemKey={groupKey}
        itemContent={itemContent}
        increaseViewportBy={OVERSCAN_PX}
        alignToBottom
        atBottomThreshold={AT_BOTTOM_THRESHOLD_PX}
        atBottomStateChange={stick.onAtBottomChange}
        totalListHeightChanged={stick.onHeightChange}
        startReached={() => active && props.hasOlder && !props.loadingOlder && props.onLoadOlder()}
        endReached={() => active && props.hasNewer && !props.loadingNewer && props.onLoadNewer()}
        onScroll={anchor.record}
        context={ends}
        components={LIST_ENDS}
      />
      {showJumpToLatest(stick.reachedBottomOnce, stick.isAtBottom, props.hasNewer) && (
        <button
          type="button"
          aria-label={text.jumpToLatest}
          data-slot="jump-to-latest"
          onClick={jumpToLatest}
          className="absolute bottom-3 left-1/2 grid size-10 -translate-x-1/2 place-items-center rounded-full border bg-background shadow-md"
        >
          <ArrowDownIcon className="size-5" />
        </button>
      )}
      {active && <MentionCardHost />}
      {active && !selecting && <MessageContextMenu menu={contextMenu.menu} onClose={contextMenu.close} />}
    </div>
  );
}
