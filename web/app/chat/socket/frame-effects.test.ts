// @vitest-environment node
import { createStore } from 'jotai';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ChatServerFrame } from '../../contracts/chat-socket';
import { infoPanelOpenAtom, presenceByUserIdAtom, selectedConversationIdAtom, typingUsersAtom } from '../atoms';
import { findCachedMessage, flattenMessages, readCachedConversations, type MessagesEntry } from '../cache';
import { chatKeys } from '../keys';
import { toMessageSummary } from '../message-rules';
import { chatClient, conversation, CONVERSATION, ME, message, messagesEntry, OTHER_CONVERSATION, PEER } from '../test-fixtures';
import { createChatFrameHandler, LiveTimers } from './frame-effects';
import { readFrame } from './socket-connection';

let store: ReturnType<typeof createStore>;
let timers: LiveTimers;
const info = vi.fn();

beforeEach(() => {
  store = createStore();
  timers = new LiveTimers();
  info.mockClear();
});
afterEach(() => {
  timers.stopAll();
  vi.useRealTimers();
});

function setup(entry: MessagesEntry = messagesEntry([message('m2', 2), message('m1', 1)]), conversations = [conversation(CONVERSATION), conversation(OTHER_CONVERSATION)]) {
  const client = chatClient(conversations, { [CONVERSATION]: entry });
  const handle = createChatFrameHandler({ client, store, userId: ME, timers, notices: { info } });
  const ids = () => flattenMessages(client.getQueryData<MessagesEntry>(chatKeys.messages(CONVERSATION))).map((item) => item.id);
  const listed = () => readCachedConversations(client);
  return { client, handle, ids, listed };
}

const newMessage = (data: ReturnType<typeof message>): ChatServerFrame => ({ event: 'newMessage', data });

describe('newMessage', () => {
  it.each([
    ['the newest page', messagesEntry([message('m1', 1)], 'tail'), ['m1', 'm3']],
    ['a newer page with nothing after it', messagesEntry([message('m1', 1)], 'newer', false), ['m1', 'm3']],
    ['a newer page with more after it', messagesEntry([message('m1', 1)], 'newer', true), ['m1']],
    ['an around page', messagesEntry([message('m1', 1)], 'around'), ['m1']],
  ])('in an entry holding %s', (_name, entry, expected) => {
    const { handle, ids, listed } = setup(entry);
    handle(newMessage(message('m3', 3, { conversationId: CONVERSATION })));
    expect(ids()).toEqual(expected);
    // The conversation moves up either way.
    expect(listed()[0]).toMatchObject({ id: CONVERSATION, lastMessage: { id: 'm3' }, unreadCount: 1 });
  });

  it('adds nothing twice, and puts the server copy in place of the attachment message posted under its client id', () => {
    const { handle, ids } = setup(messagesEntry([message('temp-u1', 3, { senderId: ME, _status: 'sending' }), message('m1', 1)]));
    handle(newMessage(message('m1', 1)));
    handle(newMessage(message('u1', 3, { senderId: ME })));
    expect(ids()).toEqual(['m1', 'u1']);
  });

  it("ends the wait of this page's queued send that another tab delivered, and of an edit delivered with the same text", () => {
    const sent = message('u2', 3, { senderId: ME, content: '<p>از این برگه</p>', _status: 'pending' });
    const edited = message('m1', 1, { senderId: ME, content: '<p>نو</p>', _status: 'pending' });
    const other = message('m0', 0, { senderId: ME, content: '<p>نو</p>', _status: 'pending' });
    const { client, handle } = setup(messagesEntry([sent, edited, other]));
    handle(newMessage(message('u2', 3, { senderId: ME, content: '<p>از این برگه</p>' })));
    handle({ event: 'messageUpdated', data: { id: 'm1', conversationId: CONVERSATION, content: '<p>نو</p>' } });
    // Someone else's earlier edit is not this page's.
    handle({ event: 'messageUpdated', data: { id: 'm0', conversationId: CONVERSATION, content: '<p>کهنه</p>' } });
    const statuses = Object.fromEntries(flattenMessages(client.getQueryData<MessagesEntry>(chatKeys.messages(CONVERSATION))).map((item) => [item.id, item._status ?? 'sent']));
    expect(statuses).toEqual({ u2: 'sent', m1: 'sent', m0: 'pending' });
  });

  it('an earlier edit made here, announced while a later one waits, changes neither its text nor its mark', () => {
    const edits = ['<p>یک</p>', '<p>دو</p>'];
    const waiting = message('m1', 1, { senderId: ME, content: '<p>دو</p>', _status: 'pending', _edits: edits });
    const { client, handle } = setup(messagesEntry([waiting]));
    const shown = () => findCachedMessage(client, CONVERSATION, 'm1');
    handle({ event: 'messageUpdated', data: { id: 'm1', conversationId: CONVERSATION, content: '<p>یک</p>', updatedAt: '2026-01-01T00:00:05.000Z' } });
    expect(shown()).toMatchObject({ content: '<p>دو</p>', _status: 'pending', updatedAt: '2026-01-01T00:00:05.000Z' });
    handle(newMessage(message('m1', 1, { senderId: ME, content: '<p>صفر</p>' })));
    expect(shown()).toMatchObject({ content: '<p>دو</p>', _status: 'pending' });
    handle({ event: 'messageUpdated', data: { id: 'm1', conversationId: CONVERSATION, content: '<p>دو</p>' } });
    expect(shown()?._status).toBeUndefined();
    expect(shown()?._edits).toBeUndefined();
  });

  it.each([
    ['a message of the user', { senderId: ME }, null, 0],
    ['a call record', { kind: 'callStarted' as const }, null, 0],
    ['a missed call', { kind: 'callMissed' as const }, null, 1],
    ['any message of the open conversation', {}, CONVERSATION, 0],
  ])('%s raises the unread count by %#', (_name, fields, open, unread) => {
    store.set(selectedConversationIdAtom, open);
    const { handle, listed } = setup();
    handle(newMessage(message('m3', 3, fields)));
    expect(listed().find((item) => item.id === CONVERSATION)?.unreadCount).toBe(unread);
  });

  it('a conversation missing from the list stays missing', () => {
    const { handle, listed } = setup(undefined, [conversation(OTHER_CONVERSATION)]);
    handle(newMessage(message('m3', 3)));
    expect(listed().map((item) => item.id)).toEqual([OTHER_CONVERSATION]);
  });
});

describe('changes to messages', () => {
  it('messageUpdated merges everywhere and refreshes the summary of the last message', () => {
    const last = message('m2', 2);
    const { client, handle, listed } = setup(undefined, [conversation(CONVERSATION, { lastMessage: toMessageSummary(last) })]);
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    handle({ event: 'messageUpdated', data: { id: 'm2', conversationId: CONVERSATION, content: '<p>نو</p>', isPinned: true } });
    expect(flattenMessages(client.getQueryData(chatKeys.messages(CONVERSATION))).at(-1)?.content).toBe('<p>نو</p>');
    expect(listed()[0]?.lastMessage?.content).toBe('<p>نو</p>');
    expect(invalidate).toHaveBeenCalledWith({ queryKey: chatKeys.pins(CONVERSATION), exact: true });
  });

  it('messageDeleted removes it and repairs the last message from the cache', () => {
    const { handle, ids, listed } = setup(undefined, [conversation(CONVERSATION, { lastMessage: toMessageSummary(message('m2', 2)) })]);
    handle({ event: 'messageDeleted', data: { id: 'm2', conversationId: CONVERSATION, deletedAt: '2026-01-01T00:00:09.000Z' } });
    expect(ids()).toEqual(['m1']);
    expect(listed()[0]?.lastMessage?.id).toBe('m1');
  });

  it('reactionChanged replaces the person’s reaction; messagePinned sets the flag', () => {
    const { client, handle } = setup(messagesEntry([message('m1', 1, { reactions: [{ emoji: '👍', userId: PEER }] })]));
    handle({ event: 'reactionChanged', data: { messageId: 'm1', conversationId: CONVERSATION, userId: PEER, emoji: '🎉' } });
    handle({ event: 'messagePinned', data: { conversationId: CONVERSATION, messageId: 'm1', pinned: true } });
    expect(flattenMessages(client.getQueryData(chatKeys.messages(CONVERSATION)))[0]).toMatchObject({ reactions: [{ emoji: '🎉', userId: PEER }], isPinned: true });
  });
});

describe('messageRead by the user', () => {
  // m10 sorts before m9 as text, but was written later.
  const entry = () => messagesEntry([message('m10', 10), message('m9', 9)]);
  it.each([
    ['the last message', 'm10', 0],
    ['an older message, whatever its id says as text', 'm9', 4],
    ['a message the cache cannot place', 'm-unknown', 4],
  ])('up to %s leaves the unread count at %#', (_name, readId, unread) => {
    const { handle, listed } = setup(entry(), [conversation(CONVERSATION, { unreadCount: 4, lastMessage: toMessageSummary(message('m10', 10)) })]);
    handle({ event: 'messageRead', data: { conversationId: CONVERSATION, userId: ME, lastReadMessageId: readId } });
    expect(listed()[0]?.unreadCount).toBe(unread);
  });

  it("moves another member's read position in the cached members", () => {
    const { client, handle } = setup();
    client.setQueryData(chatKeys.members(CONVERSATION), { items: [{ userId: PEER, role: 'member', lastReadMessageId: null, user: { fullName: null, avatarUrl: null } }], pageInfo: { nextCursor: null, hasMore: false } });
    handle({ event: 'messageRead', data: { conversationId: CONVERSATION, userId: PEER, lastReadMessageId: 'm2' } });
    expect(client.getQueryData<{ items: { lastReadMessageId: string }[] }>(chatKeys.members(CONVERSATION))?.items[0]?.lastReadMessageId).toBe('m2');
  });
});

describe('membership and conversations', () => {
  it.each([
    ['memberRemoved of the user', { event: 'memberRemoved', data: { conversationId: CONVERSATION, userId: ME } }],
    ['conversationDeleted', { event: 'conversationDeleted', data: { id: CONVERSATION, deletedAt: '2026-01-01T00:00:09.000Z' } }],
  ] as const)('%s of the open conversation drops it and closes the panels', (_name, frame) => {
    store.set(selectedConversationIdAtom, CONVERSATION);
    store.set(infoPanelOpenAtom, true);
    const { client, handle, listed } = setup();
    handle(frame as ChatServerFrame);
    expect(listed().map((item) => item.id)).toEqual([OTHER_CONVERSATION]);
    expect(client.getQueryData(chatKeys.messages(CONVERSATION))).toBeUndefined();
    expect(store.get(selectedConversationIdAtom)).toBeNull();
    expect(store.get(infoPanelOpenAtom)).toBe(false);
  });

  it('conversationUpdated replaces only the fields it carries, null included', () => {
    const { handle, listed } = setup(undefined, [conversation(CONVERSATION, { description: 'قدیم', colorIndex: 3 })]);
    handle({ event: 'conversationUpdated', data: { id: CONVERSATION, name: 'تازه', description: null } });
    expect(listed()[0]).toMatchObject({ name: 'تازه', description: null, colorIndex: 3 });
  });

  it('chatSettingsUpdated becomes the settings entry', () => {
    const { client, handle } = setup();
    handle({ event: 'chatSettingsUpdated', data: { dndEnabled: true, dndUntil: null } });
    expect(client.getQueryData(chatKeys.settings())).toEqual({ dndEnabled: true, dndUntil: null });
  });

  it('tells the user when a manager muted them', () => {
    const { handle } = setup();
    const ids = { liveRoomId: '00000000-0000-4000-8000-0000000000a1', mutedBy: PEER };
    handle({ event: 'liveRoomParticipantMuted', data: { ...ids, userId: PEER } });
    handle({ event: 'liveRoomParticipantMuted', data: { ...ids, userId: ME } });
    expect(info).toHaveBeenCalledTimes(1);
  });
});

describe('typing and presence', () => {
  it('a typing person shows for 5 s from each frame, by that frame alone', () => {
    vi.useFakeTimers();
    const { handle } = setup();
    const typing: ChatServerFrame = { event: 'userTyping', data: { conversationId: CONVERSATION, userId: PEER } };
    handle(typing);
    vi.advanceTimersByTime(4_000);
    handle(typing);
    expect(store.get(typingUsersAtom)[CONVERSATION]).toEqual([PEER]);
    vi.advanceTimersByTime(1_000);
    expect(store.get(typingUsersAtom)[CONVERSATION]).toBeUndefined();
  });

  it('online followed by silence reads offline 75 s later', () => {
    vi.useFakeTimers();
    const { handle } = setup();
    handle({ event: 'presenceUpdate', data: { userId: PEER, status: 'online' } });
    vi.advanceTimersByTime(74_999);
    expect(store.get(presenceByUserIdAtom)[PEER]).toBe('online');
    vi.advanceTimersByTime(1);
    expect(store.get(presenceByUserIdAtom)[PEER]).toBe('offline');
  });
});

describe('frames at the edge', () => {
  it.each([
    ['not JSON', '{'],
    ['an unknown event', JSON.stringify({ event: 'surprise', data: {} })],
    ['a message without its fields', JSON.stringify({ event: 'newMessage', data: { id: 'm1' } })],
    ['a reaction of 65 characters', JSON.stringify({ event: 'reactionChanged', data: { messageId: 'm1', conversationId: CONVERSATION, userId: PEER, emoji: 'x'.repeat(65) } })],
  ])('%s is dropped with a log line that holds none of its content', (_name, text) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(readFrame(text)).toBeNull();
    expect(warn).toHaveBeenCalledTimes(1);
    expect(String(warn.mock.calls[0]?.[0])).not.toContain('x'.repeat(10));
    warn.mockRestore();
  });

  it('a frame matching its contract is read', () => {
    expect(readFrame(JSON.stringify({ event: 'pong', data: { serverTime: 'now' } }))).toEqual({ event: 'pong', data: { serverTime: 'now' } });
  });
});
