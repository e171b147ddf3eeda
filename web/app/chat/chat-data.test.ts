// @vitest-environment node
import { InfiniteQueryObserver } from '@tanstack/react-query';
import { AxiosError, AxiosHeaders } from 'axios';
import { createStore } from 'jotai';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { OutboxOp } from '../outbox/offline-database';
import { flattenMessages, insertServerMessages, type MessagePage, type MessagePageParam, type MessagesEntry } from './cache';
import { deleteChatMessage, listChatMessages, removeChatReaction, sendChatMessage, unpinChatMessage } from './endpoints';
import { chatKeys, isChatKey, isPersistedChatKey } from './keys';
import { chatMessages } from './messages';
import { chatOutboxHandlers } from './outbox-handlers';
import { chatOutboxListener, discardFailedMessage } from './outbox-results';
import { sendMessage, setReaction } from './outbox-writes';
import { catchUpConversation } from './socket/resync';
import { chatClient, conversation, CONVERSATION, ME, message, messagesEntry, PEER } from './test-fixtures';

afterEach(() => vi.restoreAllMocks());

function problem(status: number, body: object = {}) {
  const config = { headers: new AxiosHeaders() };
  return new AxiosError('failed', 'ERR', config, null, { status, statusText: '', headers: {}, config, data: body });
}

const conflict = (pointer: string) =>
  problem(409, { type: 'about:blank', title: 'Conflict', status: 409, code: 'CONFLICT', errors: [{ pointer, detail: 'exists' }] });

const rejecting = (error: unknown) => Object.assign(Promise.reject(error), { cancel: () => undefined });
const resolving = <T,>(value: T) => Object.assign(Promise.resolve(value), { cancel: () => undefined });

function handlerOf(type: string) {
  const client = chatClient([conversation(CONVERSATION)], { [CONVERSATION]: messagesEntry([message('m1', 1)]) });
  const handler = chatOutboxHandlers(client).find((candidate) => candidate.type === type)!;
  return (payload: unknown) => handler.execute(payload as never, new AbortController().signal);
}

describe('the chat keys', () => {
  it('start with their /v1/chat/ path, and only the listed kinds are saved', () => {
    const keys = [chatKeys.conversations(), chatKeys.messages('c1'), chatKeys.members('c1'), chatKeys.pins('c1'), chatKeys.settings(), chatKeys.search('c1', 'سلام')];
    expect(keys.map((key) => key[0])).toEqual([
      '/v1/chat/conversations',
      '/v1/chat/conversations/c1/messages',
      '/v1/chat/conversations/c1/members',
      '/v1/chat/conversations/c1/pins',
      '/v1/chat/me/settings',
      '/v1/chat/search',
    ]);
    expect(keys.every(isChatKey)).toBe(true);
    expect(keys.map(isPersistedChatKey)).toEqual([true, false, true, true, true, true]);
    expect(isPersistedChatKey(['/v1/chat/live-rooms/conversation/c1'])).toBe(false);
  });
});

describe('delivering chat writes', () => {
  it.each([
    ['a 409 that names the id is a delivered duplicate', conflict('/id'), undefined],
    ['any other 409 is a refusal', conflict('/replyToId'), 409],
    ['a 500 stays a failure', problem(500), 500],
  ])('%s', async (_name, error, failedWith) => {
    vi.spyOn(sendChatMessage, 'request').mockReturnValue(rejecting(error));
    const send = handlerOf('chat.send')({ id: 'u1', conversationId: CONVERSATION, content: 'x', replyToId: null, attachmentIds: [] });
    if (failedWith === undefined) await expect(send).resolves.toBeUndefined();
    else await expect(send).rejects.toMatchObject({ response: { status: failedWith } });
  });

  it('removing a reaction, a pin or a message the service does not have counts as done; another refusal does not', async () => {
    vi.spyOn(removeChatReaction, 'request').mockReturnValue(rejecting(problem(404)));
    vi.spyOn(unpinChatMessage, 'request').mockReturnValue(rejecting(problem(404)));
    vi.spyOn(deleteChatMessage, 'request').mockReturnValue(rejecting(problem(404)));
    await expect(handlerOf('chat.react')({ messageId: 'm1', emoji: null, expected: '👍' })).resolves.toBeUndefined();
    await expect(handlerOf('chat.pin')({ conversationId: CONVERSATION, messageId: 'm1', pinned: false })).resolves.toBeUndefined();
    await expect(handlerOf('chat.delete')({ messageId: 'm1' })).resolves.toBeUndefined();
    vi.spyOn(deleteChatMessage, 'request').mockReturnValue(rejecting(problem(403)));
    await expect(handlerOf('chat.delete')({ messageId: 'm1' })).rejects.toBeInstanceOf(AxiosError);
  });
});

const op = (type: string, fields: Partial<OutboxOp> = {}): OutboxOp => ({
  opId: 'o1',
  type,
  entityId: 'm1',
  scope: CONVERSATION,
  userId: ME,
  payload: {},
  seq: 1,
  status: 'failed',
  attempts: 1,
  nextAttemptAt: 0,
  ...fields,
});

describe('reading the messages of a conversation', () => {
  it('puts a message the service has not taken yet after those it has, whenever it was written', () => {
    const entry = messagesEntry([message('m5', 5), message('u1', 1, { _status: 'pending', _unconfirmed: true }), message('m3', 3)]);
    expect(flattenMessages(entry).map((item) => item.id)).toEqual(['m3', 'm5', 'u1']);
  });

  it.each([
    ['the first load', undefined, ['m1', 'm2']],
    ['an older page', messagesEntry([message('m1', 1)], 'tail', true), ['m0', 'm1', 'm2']],
  ])('a message delivered while %s is under way is still there when it lands', async (_name, cached, expected) => {
    const client = chatClient([conversation(CONVERSATION)], cached ? { [CONVERSATION]: cached } : {});
    let land!: (page: MessagePage) => void;
    const observer = new InfiniteQueryObserver(client, {
      queryKey: chatKeys.messages(CONVERSATION),
      queryFn: () => new Promise<MessagePage>((resolve) => (land = resolve)),
      initialPageParam: null as MessagePageParam,
      getNextPageParam: (last: MessagePage): MessagePageParam | undefined => (last.pageInfo.hasMore ? { direction: 'before', cursor: 'm1' } : undefined),
      staleTime: Infinity,
    });
    const stop = observer.subscribe(() => undefined);
    const loading = cached ? observer.fetchNextPage() : observer.refetch();
    await vi.waitFor(() => expect(land).toBeTypeOf('function'));
    insertServerMessages(client, CONVERSATION, [message('m2', 2)]);
    land(cached ? { items: [message('m0', 0)], pageInfo: { nextCursor: null, hasMore: false }, anchor: 'older' } : messagesEntry([message('m1', 1)]).pages[0]!);
    await loading;
    stop();
    expect(flattenMessages(client.getQueryData(chatKeys.messages(CONVERSATION))).map((item) => item.id)).toEqual(expected);
  });
});

describe('results of chat writes', () => {
  it('marks a failed send, clears the mark on delivery, and names the admin rule for a refused pin', () => {
    const client = chatClient([conversation(CONVERSATION)], { [CONVERSATION]: messagesEntry([message('m1', 1, { _status: 'sending' })]) });
    const notices = { success: vi.fn(), error: vi.fn() };
    const listen = chatOutboxListener(client, notices);
    const status = () => flattenMessages(client.getQueryData<MessagesEntry>(chatKeys.messages(CONVERSATION)))[0]?._status;
    listen({ type: 'op-failed', op: op('chat.send'), error: problem(500) });
    expect(status()).toBe('failed');
    listen({ type: 'op-synced', op: op('chat.send') });
    expect(status()).toBeUndefined();
    listen({ type: 'op-failed', op: op('chat.pin', { payload: { pinned: true } }), error: problem(403) });
    listen({ type: 'op-synced', op: op('chat.pin', { payload: { pinned: false } }) });
    expect(notices.error.mock.calls).toEqual([[chatMessages.deliveryFailed], [chatMessages.pinAdminOnly]]);
    expect(notices.success.mock.calls).toEqual([[chatMessages.unpinned]]);
  });

  it.each([
    ['an earlier edit made here', 'chat.edit', '<p>یک</p>', { content: '<p>دو</p>', _status: 'pending' }],
    ['the send, edited here since', 'chat.send', '<p>صفر</p>', { content: '<p>دو</p>', _status: 'pending' }],
    ['the last edit made here', 'chat.edit', '<p>دو</p>', { content: '<p>دو</p>', _status: undefined }],
    ['an edit from another tab that took the place of these', 'chat.edit', '<p>سه</p>', { content: '<p>سه</p>', _status: undefined }],
  ])('delivering %s leaves the text and mark the service will end with', (_name, type, content, shown) => {
    const waiting = message('m1', 1, { content: '<p>دو</p>', _status: 'pending', _edits: ['<p>یک</p>', '<p>دو</p>'] });
    const client = chatClient([conversation(CONVERSATION)], { [CONVERSATION]: messagesEntry([waiting]) });
    chatOutboxListener(client, { success: vi.fn(), error: vi.fn() })({ type: 'op-synced', op: op(type, { payload: { messageId: 'm1', content } }) });
    const [after] = flattenMessages(client.getQueryData<MessagesEntry>(chatKeys.messages(CONVERSATION)));
    expect({ content: after?.content, _status: after?._status }).toEqual(shown);
  });

  it('discarding a failed send removes the message; a second click meanwhile does nothing', async () => {
    const client = chatClient([conversation(CONVERSATION)], { [CONVERSATION]: messagesEntry([message('m1', 1, { _status: 'failed' })]) });
    const actions = {
      opsForEntity: vi.fn(async () => [op('chat.send')]),
      retryOp: vi.fn(),
      discardOp: vi.fn(async () => undefined),
      runReplayAsLeader: vi.fn(),
    };
    await Promise.all([discardFailedMessage(client, actions, ME, 'm1'), discardFailedMessage(client, actions, ME, 'm1')]);
    expect(actions.discardOp).toHaveBeenCalledTimes(1);
    expect(flattenMessages(client.getQueryData(chatKeys.messages(CONVERSATION)))).toEqual([]);
  });
});

describe('queued chat writes', () => {
  const context = (online: boolean, entry = messagesEntry([message('m1', 1, { reactions: [{ emoji: '👍', userId: ME }] })])) => {
    const client = chatClient([conversation(CONVERSATION)], { [CONVERSATION]: entry });
    const outbox = { enqueue: vi.fn(async (operation: unknown) => operation), runReplayAsLeader: vi.fn(async () => undefined) };
    return { client, outbox, write: { client, store: createStore(), outbox: outbox as never, isOnline: () => online } };
  };

  it('a send while offline shows the message pending and asks for no delivery', async () => {
    const { client, outbox, write } = context(false, messagesEntry([]));
    const shown = await sendMessage(write, { conversationId: CONVERSATION, senderId: ME, content: '<p>سلام</p>' });
    expect(shown._status).toBe('pending');
    expect(flattenMessages(client.getQueryData(chatKeys.messages(CONVERSATION))).map((item) => item.id)).toEqual([shown.id]);
    expect(outbox.enqueue).toHaveBeenCalledWith(expect.objectContaining({ type: 'chat.send', entityId: shown.id, scope: CONVERSATION, payload: expect.objectContaining({ id: shown.id }) }));
    expect(outbox.runReplayAsLeader).not.toHaveBeenCalled();
  });

  it.each([
    ['the same emoji takes the reaction back', '👍', { emoji: null, expected: '👍' }, []],
    ['another emoji replaces it', '🎉', { emoji: '🎉', expected: '👍' }, [{ emoji: '🎉', userId: ME }]],
  ])('%s', async (_name, chosen, payload, reactions) => {
    const { client, outbox, write } = context(true);
    await setReaction(write, { conversationId: CONVERSATION, messageId: 'm1', emoji: chosen, userId: ME });
    expect(outbox.enqueue).toHaveBeenCalledWith(expect.objectContaining({ type: 'chat.react', payload: { messageId: 'm1', ...payload } }));
    expect(flattenMessages(client.getQueryData(chatKeys.messages(CONVERSATION)))[0]?.reactions).toEqual(reactions);
    expect(outbox.runReplayAsLeader).toHaveBeenCalledWith(ME);
  });
});

describe('catching up after a reconnect', () => {
  const page = (items: ReturnType<typeof message>[], hasMore: boolean) => resolving({ items, pageInfo: { nextCursor: items[0]?.id ?? null, hasMore } });

  it('starts from the newest confirmed message, never an optimistic or failed one', async () => {
    const entry = messagesEntry([message('temp-x', 9, { senderId: ME, _status: 'sending' }), message('f1', 8, { _status: 'failed' }), message('m2', 2), message('m1', 1)]);
    const client = chatClient([conversation(CONVERSATION)], { [CONVERSATION]: entry });
    const request = vi.spyOn(listChatMessages, 'request').mockReturnValueOnce(page([message('m3', 3, { senderId: PEER })], false));
    expect(await catchUpConversation(client, CONVERSATION)).toBe(1);
    expect(request.mock.calls[0]?.[1]).toEqual({ cursor: 'm2', direction: 'after', limit: 50 });
  });

  it('stops after five pages even when the service has more, adding each message once', async () => {
    const client = chatClient([conversation(CONVERSATION)], { [CONVERSATION]: messagesEntry([message('m0', 0)]) });
    let second = 0;
    const request = vi.spyOn(listChatMessages, 'request').mockImplementation(() => {
      second += 1;
      return page([message(`n${second}`, second), message('m0', 0)], true);
    });
    expect(await catchUpConversation(client, CONVERSATION)).toBe(5);
    expect(request).toHaveBeenCalledTimes(5);
    expect(flattenMessages(client.getQueryData(chatKeys.messages(CONVERSATION))).map((item) => item.id)).toEqual(['m0', 'n1', 'n2', 'n3', 'n4', 'n5']);
  });
});
