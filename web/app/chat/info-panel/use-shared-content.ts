// The shared content of a direct conversation and the groups both people are in.
import { useQueries } from '@tanstack/react-query';
import { useEffect, useMemo } from 'react';
import type { ChatConversation, MemberPage } from '../../contracts/chat';
import { listChatConversationMembers } from '../endpoints';
import { LIST_PAGE_SIZE, useMessages } from '../queries';
import { createRequestLimit } from './request-limit';
import { collectConversationSharedContent } from './shared-content';

export const MAX_HISTORY_PAGES = 20;
const MEMBERS_FRESH_MS = 60_000;
const MEMBER_REQUESTS_AT_ONCE = 10;

// One limit for the whole application, so opening panels one after another never adds up.
const limitMemberRequests = createRequestLimit(MEMBER_REQUESTS_AT_ONCE);

export function useConversationSharedContent(conversationId: string) {
  const query = useMessages(conversationId);
  const { pages, messages, hasNextPage, isFetchingNextPage, isFetchNextPageError, isError, isLoading, fetchNextPage } = query;
  const wantsMore = hasNextPage && pages.length < MAX_HISTORY_PAGES && !isFetchNextPageError && !isError;
  useEffect(() => {
    if (wantsMore && !isFetchingNextPage) void fetchNextPage();
  }, [wantsMore, isFetchingNextPage, fetchNextPage]);
  const content = useMemo(() => collectConversationSharedContent(messages), [messages]);
  return {
    content,
    loading: isLoading || (wantsMore && !isError),
    failed: isError || isFetchNextPageError,
    truncated: hasNextPage && pages.length >= MAX_HISTORY_PAGES,
  };
}

export function useCommonGroupConversations(conversations: readonly ChatConversation[], userId: string | null | undefined) {
  const groups = useMemo(() => conversations.filter((conversation) => conversation.type === 'group' && !conversation.deletedAt), [conversations]);
  return useQueries({
    queries: groups.map((group) => {
      const query = { limit: LIST_PAGE_SIZE };
      return {
        queryKey: listChatConversationMembers.queryKey(group.id, query),
        queryFn: ({ signal }: { signal: AbortSignal }) => limitMemberRequests(() => listChatConversationMembers.request(group.id, query, undefined, signal), signal),
        enabled: Boolean(userId),
        staleTime: MEMBERS_FRESH_MS,
      };
    }),
    combine: (results) => ({
      groups: groups.filter((_group, index) => (results[index]?.data as MemberPage | undefined)?.items.some((member) => member.userId === userId)),
      loading: results.some((result) => result.isLoading),
      failed: results.some((result) => result.isError),
    }),
  });
}
