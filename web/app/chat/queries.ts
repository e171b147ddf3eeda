// The chat queries: the conversation list, message pages, members, pins, settings and search.
import { useInfiniteQuery, useQuery, type QueryClient } from '@tanstack/react-query';
import { useEffect, useMemo } from 'react';
import type { ChatMessage, MemberPage, PinPage } from '../contracts/chat';
import { flattenConversations, type ConversationsEntry, type MessagePage, type MessagePageParam, type MessagesEntry } from './cache';
import {
  listChatConversationMembers,
  listChatConversations,
  listChatMessages,
  listChatPinnedMessages,
  readChatSettings,
  searchChatMessages,
} from './endpoints';
import { flatMessagesOf } from './flat-messages';
import { chatKeys } from './keys';
import { pinsInMessageOrder } from './message-rules';
import { holdsLatestPage, readWaitingOps, waitingWritesOf, withWaitingPreviews, withWaitingWrites } from './shown-messages';

export const CONVERSATION_PAGE_SIZE = 100;
export const CONVERSATION_PAGE_LIMIT = 20;
export const MESSAGE_PAGE_SIZE = 50;
export const AROUND_PAGE_SIZE = 51;
export const LIST_PAGE_SIZE = 100;
export const MIN_QUERY_LENGTH = 3;
export const PAGE_SIZE = 100;

const FRESH_MS = 30_000;
const MEMBERS_FRESH_MS = 60_000;

// The saved queries restore inside their fetch, so that fetch must start without a network:
// a page opened offline shows the saved list, members and pins. A query with nothing saved
// (message pages among them) fails at once and the view says it could not load, instead of
// waiting unseen behind an empty list.
const STARTS_OFFLINE = { networkMode: 'offlineFirst' } as const;

export function useConversations() {
  const query = useInfiniteQuery({
    ...STARTS_OFFLINE,
    queryKey: chatKeys.conversations(),
    queryFn: async ({ pageParam, signal }) => {
      // Read beside the request, so the answer lands no later than it would without them.
      const reading = readWaitingOps(null);
      const page = await listChatConversations.request({ limit: CONVERSATION_PAGE_SIZE, ...(pageParam ? { cursor: pageParam } : {}) }, undefined, signal);
      const waiting = await reading;
      return waiting?.ops.length ? { ...page, items: withWaitingPreviews(page.items, waiting.ops, waiting.userId) } : page;
    },
    initialPageParam: null as string | null,
    getNextPageParam: (last, pages) =>
      last.pageInfo.hasMore && last.pageInfo.nextCursor && pages.length < CONVERSATION_PAGE_LIMIT ? last.pageInfo.nextCursor : undefined,
    staleTime: FRESH_MS,
  });
  const { hasNextPage, isFetchingNextPage, fetchNextPage } = query;
  // The whole list loads without scrolling.
  useEffect(() => {
    if (hasNextPage && !isFetchingNextPage) void fetchNextPage();
  }, [hasNextPage, isFetchingNextPage, fetchNextPage]);
  const conversations = useMemo(() => flattenConversations(query.data as ConversationsEntry | undefined), [query.data]);
  return { ...query, conversations };
}

export function useChatUnreadTotal(): number {
  const { conversations } = useConversations();
  return useMemo(
    () => conversations.reduce((total, conversation) => (conversation.deletedAt ? total : total + (conversation.unreadCount ?? 0)), 0),
    [conversations],
  );
}

export async function fetchMessagesPage(conversationId: string, pageParam: MessagePageParam, signal?: AbortSignal): Promise<MessagePage> {
  if (pageParam && 'around' in pageParam) {
    const page = await listChatMessages.request(conversationId, { around: pageParam.around, limit: AROUND_PAGE_SIZE }, undefined, signal);
    return { ...page, anchor: 'around' };
  }
  if (pageParam) {
    const page = await listChatMessages.request(
      conversationId,
      { cursor: pageParam.cursor, direction: pageParam.direction, limit: MESSAGE_PAGE_SIZE },
      undefined,
      signal,
    );
    return { ...page, anchor: pageParam.direction === 'after' ? 'newer' : 'older' };
  }
  const page = await listChatMessages.request(conversationId, { limit: MESSAGE_PAGE_SIZE }, undefined, signal);
  return { ...page, anchor: 'tail' };
}

export function olderPageParam(last: MessagePage): MessagePageParam | undefined {
  if (last.anchor === 'newer') return undefined;
  return last.pageInfo.hasMore && last.pageInfo.nextCursor ? { direction: 'before', cursor: last.pageInfo.nextCursor } : undefined;
}

export function newerPageParam(first: MessagePage): MessagePageParam | undefined {
  if (first.anchor === 'tail' || first.anchor === 'older') return undefined;
  if (first.anchor === 'newer') {
    return first.pageInfo.hasMore && first.pageInfo.nextCursor ? { direction: 'after', cursor: first.pageInfo.nextCursor } : undefined;
  }
  const newest = first.items[0];
  return newest ? { direction: 'after', cursor: newest.id } : undefined;
}

// A page that reaches the newest message lands with the person's writes still waiting after it,
// so a load or a refetch never shows the conversation without them.
export async function fetchShownPage(conversationId: string, pageParam: MessagePageParam, signal?: AbortSignal): Promise<MessagePage> {
  // Read beside the request: a write queued meanwhile is laid on the answer by the cache's own
  // change, and a send delivered meanwhile gives way to the service's copy.
  const reading = pageParam === null || !('around' in pageParam || pageParam.direction === 'before') ? readWaitingOps(conversationId) : null;
  const page = await fetchMessagesPage(conversationId, pageParam, signal);
  const alone: MessagesEntry = { pages: [page], pageParams: [pageParam] };
  if (!reading || !holdsLatestPage(alone)) return page;
  const waiting = await reading;
  return waiting ? (withWaitingWrites(alone, waitingWritesOf(waiting.ops), waiting.userId).pages[0] ?? page) : page;
}

// Message entries change only through the cache helpers, which copy just what they change, so
// comparing a whole entry with its predecessor on every live frame would be wasted work.
export const MESSAGE_ENTRY_OPTIONS = { staleTime: Infinity, structuralSharing: false } as const;

export function useMessages(conversationId: string | null | undefined) {
  const query = useInfiniteQuery({
    queryKey: chatKeys.messages(conversationId ?? ''),
    queryFn: ({ pageParam, signal }) => fetchShownPage(conversationId ?? '', pageParam, signal),
    initialPageParam: null as MessagePageParam,
    getNextPageParam: (last) => olderPageParam(last),
    getPreviousPageParam: (first) => newerPageParam(first),
    ...MESSAGE_ENTRY_OPTIONS,
    ...STARTS_OFFLINE,
    enabled: Boolean(conversationId),
  });
  const messages = useMemo(() => flatMessagesOf(query.data as MessagesEntry | undefined), [query.data]);
  return { ...query, pages: query.data?.pages ?? [], messages };
}

export function useMembers(conversationId: string | null | undefined) {
  const { queryKey, queryFn, enabled } = listChatConversationMembers.queryOptions(conversationId, { limit: LIST_PAGE_SIZE });
  return useQuery({ ...STARTS_OFFLINE, queryKey, queryFn, enabled, staleTime: MEMBERS_FRESH_MS, select: (page: MemberPage) => page.items });
}

export function usePins(conversationId: string | null | undefined) {
  const { queryKey, queryFn, enabled } = listChatPinnedMessages.queryOptions(conversationId, { limit: LIST_PAGE_SIZE });
  return useQuery({
    ...STARTS_OFFLINE,
    queryKey,
    queryFn,
    enabled,
    staleTime: FRESH_MS,
    select: (page: PinPage) => page.items.filter((item): item is ChatMessage => item !== null),
  });
}

export function usePinnedMessages(conversationId: string | null | undefined) {
  const pins = usePins(conversationId);
  const ordered = useMemo(() => pinsInMessageOrder(pins.data ?? []), [pins.data]);
  return { ...pins, pins: ordered };
}

export function useChatSettings() {
  return readChatSettings.useQuery({ ...STARTS_OFFLINE, staleTime: MEMBERS_FRESH_MS });
}

export function useConversationSearch(conversationId: string | null | undefined, text: string) {
  const q = text.trim();
  const query = useInfiniteQuery({
    ...STARTS_OFFLINE,
    queryKey: chatKeys.search(conversationId ?? '', q),
    queryFn: ({ pageParam, signal }) =>
      searchChatMessages.request(
        { q, conversationId: conversationId ?? '', limit: PAGE_SIZE, ...(pageParam ? { cursor: pageParam } : {}) },
        undefined,
        signal,
      ),
    initialPageParam: null as string | null,
    getNextPageParam: (last) => (last.pageInfo.hasMore && last.pageInfo.nextCursor ? last.pageInfo.nextCursor : undefined),
    enabled: Boolean(conversationId) && q.length >= MIN_QUERY_LENGTH,
    staleTime: FRESH_MS,
    placeholderData: (previous) => previous,
  });
  const results = useMemo(() => query.data?.pages.flatMap((page) => page.items) ?? [], [query.data]);
  return { ...query, results };
}

// For the outbox and the socket: refetch what the service now says.
export function invalidateConversationList(client: QueryClient): Promise<void> {
  return client.invalidateQueries({ queryKey: chatKeys.conversations(), exact: true });
}
