// Jumps to a message anywhere in a conversation's history. Each jump takes a new generation of
// the jump counter; an older jump that finds the counter moved gives up without touching anything.
import { useQueryClient } from '@tanstack/react-query';
import { useSetAtom, useStore } from 'jotai';
import { useCallback, useEffect } from 'react';
import { useLocation, useSearchParams } from 'react-router';
import { apiErrorCode } from '../../api/api-errors';
import { toast } from '../../kit/toast/toaster';
import { activeThreadIdAtom, infoPanelOpenAtom, jumpRequestAtom, pendingScrollMessageIdAtom, pinsPanelOpenAtom } from '../atoms';
import type { MessagePageParam, MessagesEntry } from '../cache';
import { chatKeys } from '../keys';
import { chatPageMessages as text } from '../messages';
import { isUuid } from '../messages/bubble-rules';
import { fetchMessagesPage } from '../queries';
import { CHAT_MESSAGE_PARAM } from './message-path';

export const CHAT_THREAD_PARAM = 'thread';

const isCached = (entry: MessagesEntry | undefined, messageId: string) =>
  entry?.pages.some((page) => page.items.some((item) => item.id === messageId)) ?? false;

export function useJumpToMessage() {
  const client = useQueryClient();
  const store = useStore();
  return useCallback(
    async (conversationId: string, messageId: string, signal?: AbortSignal): Promise<boolean> => {
      const generation = store.get(jumpRequestAtom) + 1;
      store.set(jumpRequestAtom, generation);
      store.set(pendingScrollMessageIdAtom, null);
      const current = () => !signal?.aborted && store.get(jumpRequestAtom) === generation;
      const key = chatKeys.messages(conversationId);
      try {
        await client.cancelQueries({ queryKey: key, exact: true });
        if (!current()) return false;
        if (!isCached(client.getQueryData<MessagesEntry>(key), messageId)) {
          const pageParam: MessagePageParam = { around: messageId };
          const page = await fetchMessagesPage(conversationId, pageParam, signal);
          if (!current()) return false;
          await client.cancelQueries({ queryKey: key, exact: true });
          if (!current()) return false;
          client.setQueryData<MessagesEntry>(key, { pages: [page], pageParams: [pageParam] });
        }
        store.set(infoPanelOpenAtom, false);
        store.set(pinsPanelOpenAtom, false);
        store.set(activeThreadIdAtom, null);
        store.set(pendingScrollMessageIdAtom, messageId);
        return true;
      } catch (error) {
        if (current()) toast.error(apiErrorCode(error) === 'NOT_FOUND' ? text.jumpGone : text.jumpFailed);
        return false;
      }
    },
    [client, store],
  );
}

export function useJumpToLatest() {
  const client = useQueryClient();
  const store = useStore();
  return useCallback(
    (conversationId: string) => {
      store.set(jumpRequestAtom, store.get(jumpRequestAtom) + 1);
      store.set(pendingScrollMessageIdAtom, null);
      void client.resetQueries({ queryKey: chatKeys.messages(conversationId), exact: true });
    },
    [client, store],
  );
}

// A link to a message: jump to its thread root when one is named, else to the message, then
// take both keys out of the address.
export function useMessageDeepLink(conversationId: string | null, ready: boolean) {
  const [params, setParams] = useSearchParams();
  const jump = useJumpToMessage();
  const setThread = useSetAtom(activeThreadIdAtom);
  const message = params.get(CHAT_MESSAGE_PARAM);
  const thread = params.get(CHAT_THREAD_PARAM);
  // A new navigation to the same address has a new key and runs the jump again.
  const navigation = useLocation().key;
  useEffect(() => {
    if (!conversationId || !ready || !message) return;
    const controller = new AbortController();
    const target = thread ?? message;
    const clearAddress = () =>
      setParams(
        (current) => {
          const next = new URLSearchParams(current);
          next.delete(CHAT_MESSAGE_PARAM);
          next.delete(CHAT_THREAD_PARAM);
          return next;
        },
        { replace: true },
      );
    if (!isUuid(target)) {
      clearAddress();
      return;
    }
    void jump(conversationId, target, controller.signal).then((jumped) => {
      if (controller.signal.aborted) return;
      if (jumped && thread) setThread(thread);
      clearAddress();
    });
    return () => controller.abort();
  }, [conversationId, ready, message, thread, navigation, jump, setParams, setThread]);
}
