// Getting back in step after the connection returns: queued writes first, then what the open
// conversation missed, then the conversation list.
import type { QueryClient } from '@tanstack/react-query';
import type { ChatMessage } from '../../contracts/chat';
import { updateMessages, type MessagesEntry } from '../cache';
import { chatKeys } from '../keys';
import { compareMessageOrder, TEMPORARY_ID_PREFIX } from '../message-rules';
import { fetchMessagesPage, invalidateConversationList } from '../queries';

export const CATCH_UP_PAGE_LIMIT = 5;

// Only a message the service has confirmed can name a place in its order.
function isConfirmed(message: ChatMessage): boolean {
  return message._status === undefined && !message.id.startsWith(TEMPORARY_ID_PREFIX);
}

function newestConfirmed(entry: MessagesEntry | undefined): ChatMessage | null {
  let newest: ChatMessage | null = null;
  for (const page of entry?.pages ?? []) {
    for (const message of page.items) {
      if (isConfirmed(message) && (newest === null || compareMessageOrder(message, newest) > 0)) newest = message;
    }
  }
  return newest;
}

function freshIn(entry: MessagesEntry | undefined, messages: ChatMessage[]): ChatMessage[] {
  const cached = new Set((entry?.pages ?? []).flatMap((page) => page.items.map((item) => item.id)));
  return messages.filter((message) => !cached.has(message.id));
}

export async function catchUpConversation(client: QueryClient, conversationId: string): Promise<number> {
  const key = chatKeys.messages(conversationId);
  const read = () => client.getQueryData<MessagesEntry>(key);
  let cursor = newestConfirmed(read())?.id;
  if (!cursor) {
    await client.invalidateQueries({ queryKey: key, exact: true });
    return 0;
  }
  let added = 0;
  for (let round = 0; round < CATCH_UP_PAGE_LIMIT; round += 1) {
    const pageParam = { direction: 'after' as const, cursor };
    const page = await fetchMessagesPage(conversationId, pageParam);
    if (page.items.length === 0) break;
    const fresh = freshIn(read(), page.items);
    if (fresh.length) {
      updateMessages(client, conversationId, (entry) => {
        const missing = freshIn(entry, page.items);
        return missing.length ? { pages: [{ ...page, items: missing }, ...entry.pages], pageParams: [pageParam, ...entry.pageParams] } : entry;
      });
      added += fresh.length;
    }
    const next = newestConfirmed(read())?.id;
    if (!next || next === cursor || !page.pageInfo.hasMore) break;
    cursor = next;
  }
  return added;
}

export interface ResyncSteps {
  flushOutbox(userId: string): Promise<void>;
}

export async function resyncAfterReconnect(client: QueryClient, steps: ResyncSteps, userId: string, openConversationId: string | null): Promise<void> {
  await steps.flushOutbox(userId);
  if (openConversationId) await catchUpConversation(client, openConversationId);
  await invalidateConversationList(client);
}
