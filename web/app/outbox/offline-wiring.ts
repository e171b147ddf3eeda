// The offline wiring of the page: the chat's outbox handlers and results, the signed-in person's
// persister and failed sends, and the resynchronisation each time the connection returns. It
// holds the database code, so OfflineProvider loads it after the first page.
import type { Query, QueryClient } from '@tanstack/react-query';
import type { createStore } from 'jotai';
import { selectedConversationIdAtom } from '../chat/atoms';
import { isPersistedChatKey, messagesKeyConversation } from '../chat/keys';
import { registerChatOutboxHandlers } from '../chat/outbox-handlers';
import { chatOutboxListener, markFailedWrites, showWaitingWrites } from '../chat/outbox-results';
import { setWaitingWritesReader } from '../chat/shown-messages';
import { connStateAtom, startOnlineWatch } from '../chat/socket/connection-state';
import { catchUpConversation, heldEnds, resyncAfterReconnect, type HeldEnds } from '../chat/socket/resync';
import { toast } from '../kit/toast/toaster';
import { offlineDatabase, userOperations } from './offline-database';
import { outbox } from './outbox';
import { createChatQueryPersister, purgeStaleQueryCache, type ChatQueryPersister } from './query-persister';
import { loggableError } from '../api/loggable-error';

const SAVE_AFTER_CHANGE_MS = 1_000;

function isSettledWithData(query: Query): boolean {
  return query.state.data !== undefined && query.state.status === 'success' && query.state.fetchStatus === 'idle';
}

// Saves each saved query 1,000 ms after its last change; answers the stop.
function followSavedQueries(client: QueryClient, save: (query: Query) => Promise<void>): () => void {
  const timers = new Map<string, ReturnType<typeof setTimeout>>();
  const unsubscribe = client.getQueryCache().subscribe((event) => {
    const { query } = event;
    if (!isPersistedChatKey(query.queryKey) || !isSettledWithData(query)) return;
    clearTimeout(timers.get(query.queryHash));
    timers.set(
      query.queryHash,
      setTimeout(() => {
        timers.delete(query.queryHash);
        void save(query);
      }, SAVE_AFTER_CHANGE_MS),
    );
  });
  return () => {
    unsubscribe();
    for (const timer of timers.values()) clearTimeout(timer);
    timers.clear();
  };
}

// This module loads after the first screen, so the saved queries that screen asked for ran
// without the persister, and with no network they found nothing. They get their saved answers.
function restoreEarlierQueries(client: QueryClient, persister: ChatQueryPersister): void {
  for (const query of client.getQueryCache().findAll({ predicate: (query) => isPersistedChatKey(query.queryKey) })) {
    if (query.state.data === undefined) void persister.restoreInto(client, query);
  }
}

type Store = ReturnType<typeof createStore>;

export function wireOutbox(client: QueryClient, store: Store): () => void {
  registerChatOutboxHandlers(client, outbox);
  outbox.setOutboxListener(chatOutboxListener(client, { success: (text) => toast.success(text), error: (text) => toast.error(text) }));
  purgeStaleQueryCache().catch((error: unknown) => console.error('Offline cache purge failed:', error));
  return startOnlineWatch(store);
}

export function wirePersister(client: QueryClient, userId: string): () => void {
  const persister = createChatQueryPersister(userId);
  const defaults = client.getDefaultOptions();
  client.setDefaultOptions({ ...defaults, queries: { ...defaults.queries, persister: persister.persisterFn } });
  restoreEarlierQueries(client, persister);
  const stop = followSavedQueries(client, persister.saveNow);
  return () => {
    stop();
    const current = client.getDefaultOptions();
    client.setDefaultOptions({ ...current, queries: { ...current.queries, persister: undefined } });
  };
}

// The person's waiting writes go into every load of a conversation's messages and of the list:
// the loads themselves read them (queries.ts); one that ran before this module loaded, or that
// added an older page holding a message with an edit still waiting, gets them here.
export function wireWaitingWrites(client: QueryClient, userId: string): () => void {
  setWaitingWritesReader({
    userId,
    read: (conversationId) => (conversationId ? outbox.opsForScope(userId, conversationId) : userOperations(offlineDatabase(), userId)),
  });
  const show = (conversationId: string) =>
    Promise.all([showWaitingWrites(client, conversationId), markFailedWrites(client, outbox, userId, conversationId)]).catch((error: unknown) =>
      console.error('Waiting writes could not be shown:', loggableError(error)),
    );
  for (const query of client.getQueryCache().getAll()) {
    const conversationId = messagesKeyConversation(query.queryKey);
    if (conversationId && query.state.data !== undefined) void show(conversationId);
  }
  const unsubscribe = client.getQueryCache().subscribe((event) => {
    if (event.type !== 'updated' || event.action.type !== 'success' || event.action.manual) return;
    const conversationId = messagesKeyConversation(event.query.queryKey);
    if (conversationId) void show(conversationId);
  });
  return () => {
    unsubscribe();
    setWaitingWritesReader(null);
  };
}

// Where each conversation stood when the connection was lost is kept until that conversation is
// caught up: the open one at once, any other when it is opened.
export function wireResync(client: QueryClient, store: Store, userId: string): () => void {
  let previous = store.get(connStateAtom);
  let ends: HeldEnds = new Map();
  const failed = (error: unknown) => console.error('Chat resynchronisation failed:', loggableError(error));
  const resync = () => {
    const open = store.get(selectedConversationIdAtom);
    const taken = ends;
    ends = new Map([...taken].filter(([conversationId]) => conversationId !== open));
    resyncAfterReconnect(client, { flushOutbox: outbox.deliverWaitingNow }, userId, open, taken).catch(failed);
  };
  if (previous === 'online') resync();
  const stopConnection = store.sub(connStateAtom, () => {
    const next = store.get(connStateAtom);
    if (previous === 'online' && next !== 'online') ends = new Map([...heldEnds(client), ...ends]);
    if (next === 'online' && previous !== 'online') resync();
    previous = next;
  });
  const stopSelection = store.sub(selectedConversationIdAtom, () => {
    const open = store.get(selectedConversationIdAtom);
    const from = open ? ends.get(open) : undefined;
    if (!open || from === undefined || store.get(connStateAtom) !== 'online') return;
    ends.delete(open);
    catchUpConversation(client, open, from).catch(failed);
  });
  return () => {
    stopConnection();
    stopSelection();
  };
}
