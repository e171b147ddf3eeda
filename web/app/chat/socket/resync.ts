// Getting back in step after the connection returns: queued writes first, then what the open
// conversation missed, then the conversation list.
import type { QueryClient } from '@tanstack/react-query';
import type { ChatMessage } from '../../contracts/chat';
import { apiErrorStatus } from '../../api/api-errors';
import { holdsLatestPage, updateMessages, type MessagePage, type MessagesEntry } from '../cache';
import { chatKeys, messagesKeyConversation } from '../keys';
import { withServiceCopies } from '../shown-messages';
import { compareMessageOrder, TEMPORARY_ID_PREFIX } from '../message-rules';
import { fetchMessagesPage, invalidateConversationList } from '../queries';

export const CATCH_UP_PAGE_LIMIT = 5;

// Only a message the service has confirmed can name a place in its order.
function isConfirmed(message: ChatMessage): boolean {
  return message._status === undefined && !message._unconfirmed && !message.id.startsWith(TEMPORARY_ID_PREFIX);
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

// The newest message each conversation held when the connection was lost: frames missed after it
// are what a catch-up must bring, whatever arrived since by other roads (a live message after the
// socket was back, the answer to a delivered send) — those are newer than the gap, not its end.
// A conversation that held none of the service's messages then is read again from its start (null).
export type HeldEnds = Map<string, string | null>;

export function heldEnds(client: QueryClient): HeldEnds {
  const ends: HeldEnds = new Map();
  for (const query of client.getQueryCache().findAll({ predicate: (query) => messagesKeyConversation(query.queryKey) !== null })) {
    const entry = query.state.data as MessagesEntry | undefined;
    if (entry && holdsLatestPage(entry)) ends.set(messagesKeyConversation(query.queryKey)!, newestConfirmed(entry)?.id ?? null);
  }
  return ends;
}

const reload = (client: QueryClient, conversationId: string) =>
  client.invalidateQueries({ queryKey: chatKeys.messages(conversationId), exact: true }).then(() => 0);

// Asks for everything after `from` (by default the newest message held) and lays it in; a gap
// longer than the pages asked for, or a starting point the service no longer knows, loads the
// conversation again from its newest end.
export async function catchUpConversation(client: QueryClient, conversationId: string, from?: string | null): Promise<number> {
  const key = chatKeys.messages(conversationId);
  const read = () => client.getQueryData<MessagesEntry>(key);
  let cursor = from === undefined ? newestConfirmed(read())?.id : from;
  if (!cursor) return reload(client, conversationId);
  let added = 0;
  for (let round = 0; round < CATCH_UP_PAGE_LIMIT; round += 1) {
    const pageParam = { direction: 'after' as const, cursor };
    let page: MessagePage;
    try {
      page = await fetchMessagesPage(conversationId, pageParam);
    } catch (error) {
      if (apiErrorStatus(error) !== 404) throw error;
      return reload(client, conversationId);
    }
    const held = new Set((read()?.pages ?? []).flatMap((entryPage) => entryPage.items.filter((item) => !item._unconfirmed).map((item) => item.id)));
    added += page.items.filter((item) => !held.has(item.id)).length;
    updateMessages(client, conversationId, (entry) => withServiceCopies(entry, [...page.items].reverse(), holdsLatestPage(entry)));
    const next = page.pageInfo.nextCursor;
    if (!page.pageInfo.hasMore || !next) return added;
    cursor = next;
  }
  await reload(client, conversationId);
  return added;
}

export interface ResyncSteps {
  flushOutbox(userId: string): Promise<void>;
}

// `ends`: what each conversation held when the connection was lost (heldEnds).
export async function resyncAfterReconnect(
  client: QueryClient,
  steps: ResyncSteps,
  userId: string,
  openConversationId: string | null,
  ends: HeldEnds = new Map(),
): Promise<void> {
  await steps.flushOutbox(userId);
  if (openConversationId) await catchUpConversation(client, openConversationId, ends.get(openConversationId));
  await invalidateConversationList(client);
}
