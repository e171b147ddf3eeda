// Searching inside one conversation: the matches newest first, stepping through them, and a
// jump to each match shown.
import { useAtom } from 'jotai';
import { useCallback, useEffect, useRef, useState } from 'react';
import { messageSearchActiveIdAtom, messageSearchOpenAtom, messageSearchQueryAtom } from '../atoms';
import { MIN_QUERY_LENGTH, useConversationSearch } from '../queries';
import { useJumpToMessage } from './use-jump';

export function useMessageSearch(conversationId: string | null) {
  const [open, setOpen] = useAtom(messageSearchOpenAtom);
  const [query, setQuery] = useAtom(messageSearchQueryAtom);
  const [activeMatchId, setActiveMatchId] = useAtom(messageSearchActiveIdAtom);
  const [activeIndex, setActiveIndex] = useState(0);
  const wanted = useRef<number | null>(null);
  const search = useConversationSearch(open ? conversationId : null, query);
  const { results, hasNextPage, fetchNextPage, isFetching } = search;
  const jump = useJumpToMessage();

  const show = useCallback(
    (index: number) => {
      const match = results[index];
      if (!match || !conversationId) return;
      setActiveIndex(index);
      setActiveMatchId(match.id);
      void jump(conversationId, match.id);
    },
    [results, conversationId, setActiveMatchId, jump],
  );

  const firstId = results[0]?.id ?? null;
  useEffect(() => {
    if (!open) return;
    wanted.current = null;
    setActiveIndex(0);
    if (firstId) show(0);
    else setActiveMatchId(null);
    // Only a new first result restarts the stepping.
  }, [open, firstId]);

  useEffect(() => {
    const index = wanted.current;
    if (index !== null && results[index]) {
      wanted.current = null;
      show(index);
    }
  }, [results, show]);

  const stepOlder = useCallback(() => {
    const next = activeIndex + 1;
    if (results[next]) show(next);
    else if (hasNextPage) {
      wanted.current = next;
      void fetchNextPage();
    }
  }, [activeIndex, results, hasNextPage, fetchNextPage, show]);

  const stepNewer = useCallback(() => {
    if (activeIndex > 0) show(activeIndex - 1);
  }, [activeIndex, show]);

  const close = useCallback(() => {
    setOpen(false);
    setQuery('');
    setActiveMatchId(null);
    setActiveIndex(0);
  }, [setOpen, setQuery, setActiveMatchId]);

  // Another conversation closes the search.
  const openedFor = useRef(conversationId);
  useEffect(() => {
    if (openedFor.current !== conversationId) close();
    openedFor.current = conversationId;
  }, [conversationId, close]);

  // Stable, so that the header it is handed to is not drawn again with every page of messages.
  const openSearch = useCallback(() => setOpen(true), [setOpen]);
  const searching = query.trim().length >= MIN_QUERY_LENGTH;
  return {
    open,
    query,
    setQuery,
    activeMatchId,
    activeIndex,
    count: results.length,
    hasMore: Boolean(hasNextPage),
    loading: searching && isFetching,
    searching,
    stepOlder,
    stepNewer,
    openSearch,
    close,
  };
}
