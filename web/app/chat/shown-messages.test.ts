// @vitest-environment node
// What the writer's conversation shows, under random sequences of what can happen to it: the
// service takes messages from the other person and from the writer's outbox (or refuses them, or
// its answer is lost), the entry is fetched again, the page reloads, a live message arrives or is
// missed and caught up, failed sends are retried or discarded. After every step the conversation
// shows the service's messages in its order, then every send still waiting in the outbox in queue
// order, each once; and the list's preview is the last of them that reaches people.
import 'fake-indexeddb/auto';
import { InfiniteQueryObserver, QueryClient } from '@tanstack/react-query';
import { AxiosError, AxiosHeaders } from 'axios';
import fc from 'fast-check';
import { createStore } from 'jotai';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ChatMessage } from '../contracts/chat';
import { offlineDatabase } from '../outbox/offline-database';
import { wireWaitingWrites } from '../outbox/offline-wiring';
import { outbox as box } from '../outbox/outbox';
import { flattenMessages, readCachedConversations, type MessagePageParam, type MessagesEntry } from './cache';
import { listChatConversations, listChatMessages, sendChatMessage } from './endpoints';
import { chatKeys } from './keys';
import { chatOutboxHandlers } from './outbox-handlers';
import { chatOutboxListener, discardFailedMessage, retryFailedMessage } from './outbox-results';
import { sendMessage } from './outbox-writes';
import { fetchShownPage } from './queries';
import { createChatFrameHandler, LiveTimers } from './socket/frame-effects';
import { catchUpConversation, heldEnds } from './socket/resync';
import { conversation, CONVERSATION, ME, PEER } from './test-fixtures';

afterEach(() => vi.restoreAllMocks());

function problem(status: number, body: object = {}) {
  const config = { headers: new AxiosHeaders() };
  return new AxiosError('failed', 'ERR', config, null, { status, statusText: '', headers: {}, config, data: body });
}
const lostAnswer = () => new AxiosError('Network Error', 'ERR_NETWORK', { headers: new AxiosHeaders() });
const duplicate = () => problem(409, { type: 'about:blank', title: 'Conflict', status: 409, code: 'CONFLICT', errors: [{ pointer: '/id', detail: 'exists' }] });
const cancellable = <T,>(promise: Promise<T>) => Object.assign(promise, { cancel: () => undefined });

type Answer = 'take' | 'refuse' | 'lose';

// The service's side: messages in the order it took them, and what it does with the next send.
class FakeService {
  messages: ChatMessage[] = [];
  answer: Answer = 'take';
  private clock = 0;

  // The service's clock and the page's agree.
  take(id: string, senderId: string, content: string): ChatMessage {
    this.clock = Math.max(Date.now(), this.clock + 1);
    const at = new Date(this.clock).toISOString();
    const taken: ChatMessage = {
      id, conversationId: CONVERSATION, parentId: null, replyToId: null, replyTo: null, forwardedFrom: null, senderId, sender: null, content,
      kind: 'user', systemPayload: null, attachments: [], reactions: [], replyCount: 0, isPinned: false, pinnedAt: null, pinnedBy: null, createdAt: at, updatedAt: at,
    };
    this.messages.push(taken);
    return taken;
  }

  send(id: string, content: string): Promise<ChatMessage> {
    if (this.messages.some((message) => message.id === id)) return Promise.reject(duplicate());
    if (this.answer === 'refuse') return Promise.reject(problem(403, { code: 'FORBIDDEN' }));
    const taken = this.take(id, ME, content);
    return this.answer === 'lose' ? Promise.reject(lostAnswer()) : Promise.resolve(taken);
  }

  // The newest page, newest first, as the service lists it.
  tail(): { items: ChatMessage[]; pageInfo: { nextCursor: string | null; hasMore: boolean } } {
    return { items: [...this.messages].reverse(), pageInfo: { nextCursor: null, hasMore: false } };
  }

  after(cursor: string) {
    const index = this.messages.findIndex((message) => message.id === cursor);
    const items = this.messages.slice(index + 1);
    return { items, pageInfo: { nextCursor: items.at(-1)?.id ?? null, hasMore: false } };
  }
}

interface World {
  service: FakeService;
  client: QueryClient;
  unwire: () => void;
  observer: InfiniteQueryObserver<unknown, Error, MessagesEntry, readonly unknown[], MessagePageParam>;
  frames: ReturnType<typeof createChatFrameHandler>;
  socketUp: boolean;
  missed: boolean;
  typed: number;
}

// The conversation's newest page as the chat page loads it.
function conversationObserver(client: QueryClient, options: { staleTime?: number } = {}) {
  return new InfiniteQueryObserver(client, {
    queryKey: chatKeys.messages(CONVERSATION),
    queryFn: ({ pageParam }) => fetchShownPage(CONVERSATION, pageParam as MessagePageParam),
    initialPageParam: null as MessagePageParam,
    getNextPageParam: () => undefined,
    structuralSharing: false,
    ...options,
  });
}

// A page of the writer's: its query client, the outbox's handlers and listener and the wiring of
// the waiting writes, and the conversation open.
function openPage(): Pick<World, 'client' | 'observer' | 'frames' | 'unwire'> {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity, gcTime: Infinity } } });
  client.setQueryData(chatKeys.conversations(), { pages: [{ items: [conversation(CONVERSATION)], pageInfo: { nextCursor: null, hasMore: false } }], pageParams: [null] });
  for (const handler of chatOutboxHandlers(client)) box.registerOutboxHandler(handler);
  box.setOutboxListener(chatOutboxListener(client, { success: () => undefined, error: () => undefined }));
  const unwire = wireWaitingWrites(client, ME);
  const observer = conversationObserver(client, { staleTime: Infinity });
  observer.subscribe(() => undefined);
  const frames = createChatFrameHandler({ client, store: createStore(), userId: ME, timers: new LiveTimers(), notices: { info: () => undefined } });
  return { client, observer: observer as World['observer'], frames, unwire };
}

// The fetches and the database reads a step started have ended.
async function settle(world: World): Promise<void> {
  const tick = () => new Promise((resolve) => setTimeout(resolve, 5));
  for (let round = 0; round < 100 && world.client.isFetching() > 0; round += 1) await tick();
  await tick();
}

// Frames the service sends the writer for a message it took: lost while the socket is down.
function announce(world: World, message: ChatMessage): void {
  if (world.socketUp) world.frames({ event: 'newMessage', data: message });
  else world.missed = true;
}

async function deliver(world: World): Promise<void> {
  const before = world.service.messages.length;
  await box.deliverWaitingNow(ME);
  for (const message of world.service.messages.slice(before)) announce(world, message);
}

type Step =
  | { kind: 'peer' }
  | { kind: 'type' }
  | { kind: 'deliver'; answer: Answer }
  | { kind: 'refetch' }
  | { kind: 'reload' }
  | { kind: 'socket'; up: boolean }
  | { kind: 'retry' | 'discard'; pick: number };

const steps = fc.oneof(
  { arbitrary: fc.constant<Step>({ kind: 'peer' }), weight: 2 },
  { arbitrary: fc.constant<Step>({ kind: 'type' }), weight: 3 },
  { arbitrary: fc.constantFrom<Answer>('take', 'take', 'refuse', 'lose').map((answer): Step => ({ kind: 'deliver', answer })), weight: 3 },
  { arbitrary: fc.constant<Step>({ kind: 'refetch' }), weight: 1 },
  { arbitrary: fc.constant<Step>({ kind: 'reload' }), weight: 1 },
  { arbitrary: fc.boolean().map((up): Step => ({ kind: 'socket', up })), weight: 1 },
  { arbitrary: fc.tuple(fc.constantFrom<'retry' | 'discard'>('retry', 'discard'), fc.nat(5)).map(([kind, pick]): Step => ({ kind, pick })), weight: 1 },
);

async function run(world: World, step: Step): Promise<void> {
  switch (step.kind) {
    case 'peer':
      world.typed += 1;
      announce(world, world.service.take(crypto.randomUUID(), PEER, `<p>peer ${world.typed}</p>`));
      return;
    case 'type':
      world.typed += 1;
      await sendMessage(
        { client: world.client, store: createStore(), outbox: box, isOnline: () => false },
        { conversationId: CONVERSATION, senderId: ME, content: `<p>mine ${world.typed}</p>` },
      );
      return;
    case 'deliver':
      world.service.answer = step.answer;
      return deliver(world);
    case 'refetch':
      await world.observer.refetch();
      return;
    case 'reload': {
      world.observer.destroy();
      world.unwire();
      Object.assign(world, openPage(), { missed: false });
      return;
    }
    case 'socket': {
      if (step.up === world.socketUp) return;
      world.socketUp = step.up;
      if (!step.up) {
        world.ends = heldEnds(world.client);
        return;
      }
      await catchUpConversation(world.client, CONVERSATION, world.ends?.get(CONVERSATION));
      world.missed = false;
      return;
    }
    case 'retry':
    case 'discard': {
      const failed = (await box.opsForScope(ME, CONVERSATION)).filter((op) => op.type === 'chat.send' && op.status === 'failed');
      const op = failed[step.pick % Math.max(failed.length, 1)];
      if (!op) return;
      if (step.kind === 'discard') return discardFailedMessage(world.client, box, ME, op.entityId);
      world.service.answer = 'take';
      await retryFailedMessage(world.client, box, ME, op.entityId);
      return deliver(world);
    }
  }
}

interface World {
  ends?: Map<string, string | null>;
}

async function check(world: World): Promise<void> {
  await settle(world);
  const shown = flattenMessages(world.client.getQueryData<MessagesEntry>(chatKeys.messages(CONVERSATION)));
  const taken = world.service.messages.map((message) => message.id);
  const waiting = (await box.opsForScope(ME, CONVERSATION))
    .filter((op) => op.type === 'chat.send' && !taken.includes(op.entityId))
    .map((op) => op.entityId);
  const ids = shown.map((message) => message.id);
  expect(new Set(ids).size).toBe(ids.length);
  if (!world.missed) {
    expect(ids).toEqual([...taken, ...waiting]);
    const waitingIds = new Set(waiting);
    for (const message of shown) expect(Boolean(message._unconfirmed)).toBe(waitingIds.has(message.id));
  } else {
    // Frames were missed: until the catch-up, what the service took meanwhile may be absent, or
    // still shown as waiting when it came from this outbox; the rest keeps its order.
    const confirmed = shown.filter((message) => !message._unconfirmed).map((message) => message.id);
    expect(confirmed).toEqual(taken.filter((id) => confirmed.includes(id)));
    expect(ids.filter((id) => !taken.includes(id))).toEqual(waiting);
    expect(ids.slice(0, confirmed.length)).toEqual(confirmed);
  }
  const failed = new Set((await box.opsForScope(ME, CONVERSATION)).filter((op) => op.status === 'failed').map((op) => op.entityId));
  const preview = readCachedConversations(world.client)[0]?.lastMessage?.id;
  if (preview !== undefined && failed.has(preview)) throw new Error(`a failed send ${preview} is the list's preview`);
}

describe('what the writer is shown', () => {
  it('is the service’s messages in order, then every waiting send in queue order, each once, on every road', async () => {
    await fc.assert(
      fc.asyncProperty(fc.array(steps, { minLength: 1, maxLength: 30 }), async (sequence) => {
        vi.restoreAllMocks();
        const service = new FakeService();
        vi.spyOn(listChatMessages, 'request').mockImplementation((_id, query) =>
          cancellable(Promise.resolve(query && 'cursor' in query && query.cursor ? service.after(query.cursor) : service.tail())),
        );
        vi.spyOn(sendChatMessage, 'request').mockImplementation((_id, body) => cancellable(service.send(body.id ?? '', body.content)));
        vi.spyOn(listChatConversations, 'request').mockImplementation(() =>
          cancellable(Promise.resolve({ items: [conversation(CONVERSATION)], pageInfo: { nextCursor: null, hasMore: false } })),
        );
        await offlineDatabase().outbox.clear();
        const world = { service, socketUp: true, missed: false, typed: 0, ...openPage() } as World;
        try {
          await check(world);
          for (const step of sequence) {
            await run(world, step);
            await check(world);
          }
        } finally {
          world.observer.destroy();
          world.unwire();
          box.stopTimers();
        }
      }),
      { numRuns: 60 },
    );
  }, 120_000);
});

describe('a send answered while its conversation is fetched again', () => {
  it.each([
    ['the answer lands before the fetch', 'before'],
    ['the fetch lands before the answer', 'after'],
  ] as const)('shows the service’s copy once, after what the fetch brought: %s', async (_name, order) => {
    const client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity } } });
    const service = new FakeService();
    const older = service.take(crypto.randomUUID(), PEER, '<p>older</p>');
    client.setQueryData<MessagesEntry>(chatKeys.messages(CONVERSATION), { pages: [{ ...service.tail(), anchor: 'tail' }], pageParams: [null] });
    const written = await sendMessage(
      { client, store: createStore(), outbox: { enqueue: async () => undefined as never, runReplayAsLeader: async () => undefined }, isOnline: () => true },
      { conversationId: CONVERSATION, senderId: ME, content: '<p>mine</p>' },
    );
    // The refetch's answer is what the service held before it took the send.
    let land: () => void = () => undefined;
    const before = service.tail();
    vi.spyOn(listChatMessages, 'request').mockImplementation(() => cancellable(new Promise((resolve) => (land = () => resolve(before)))));
    const observer = conversationObserver(client);
    observer.subscribe(() => undefined);
    const refetch = observer.refetch();
    const answer = service.take(written.id, ME, '<p>mine</p>');
    const handler = chatOutboxHandlers(client).find((candidate) => candidate.type === 'chat.send')!;
    vi.spyOn(sendChatMessage, 'request').mockReturnValue(cancellable(Promise.resolve(answer)));
    const deliver = () => handler.execute({ id: written.id, conversationId: CONVERSATION, content: '<p>mine</p>', replyToId: null, attachmentIds: [] } as never, new AbortController().signal);
    if (order === 'before') {
      await deliver();
      land();
      await refetch;
    } else {
      land();
      await refetch;
      await deliver();
    }
    const shown = flattenMessages(client.getQueryData<MessagesEntry>(chatKeys.messages(CONVERSATION)));
    expect(shown.map((message) => [message.id, Boolean(message._unconfirmed)])).toEqual([[older.id, false], [written.id, false]]);
    observer.destroy();
  });
});
