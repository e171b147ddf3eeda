// @vitest-environment node
import { QueryClient } from '@tanstack/react-query';
import { createStore } from 'jotai';
import { describe, expect, it, vi } from 'vitest';
import type { ChatConversation, ChatSettings } from '../contracts/chat';
import { chatServerFrameSchema } from '../contracts/chat-socket';
import { activeCallAtom, callExitNoticeAtom, callIntentAtom, incomingRingsAtom, ringProgressAtom, type ActiveCall } from './atoms';
import { createCallFrameHandler } from './call-frames';
import type { LiveRoomJoin } from './contracts';
import { createCallHostOperations } from './host-operations';
import { JoinController } from './join-controller';
import { applyRingProgress, isRingAudible, ringSecondsForScreenReader, ringSecondsLeft, type RingProgress } from './ring-rules';

const ME = '00000000-0000-4000-8000-000000000001';
const CALLER = '00000000-0000-4000-8000-000000000002';
const CONVERSATION = '00000000-0000-4000-8000-0000000000c1';
const OTHER_CONVERSATION = '00000000-0000-4000-8000-0000000000c2';
const ROOM = '00000000-0000-4000-8000-0000000000a1';
const OTHER_ROOM = '00000000-0000-4000-8000-0000000000a2';
const NOW = Date.parse('2026-05-01T10:00:00.000Z');

const ring = (liveRoomId = ROOM, expiresAt = '2026-05-01T10:00:30.000Z') => ({
  event: 'ringStarted' as const,
  data: { liveRoomId, conversationId: CONVERSATION, fromUserId: CALLER, expiresAt },
});

function setup() {
  const store = createStore();
  const client = new QueryClient();
  const handle = createCallFrameHandler(client, store, () => ME);
  return { store, client, handle };
}

const activeCall = (liveRoomId = OTHER_ROOM, conversationId = OTHER_CONVERSATION): ActiveCall => ({
  liveRoomId,
  conversationId,
  conversationName: 'تیم',
  credential: 'token',
  mediaUrl: 'wss://media.test',
  devices: { microphoneEnabled: true, cameraEnabled: false },
  outgoing: false,
});

describe('incoming rings', () => {
  it('lists one ring per room, in arrival order, and a cancel removes it at once', () => {
    const { store, handle } = setup();
    handle(ring());
    handle(ring());
    handle(ring(OTHER_ROOM));
    expect(store.get(incomingRingsAtom).map((listed) => listed.liveRoomId)).toEqual([ROOM, OTHER_ROOM]);
    handle({ event: 'ringCancelled', data: { liveRoomId: ROOM, reason: 'cancelled' } });
    expect(store.get(incomingRingsAtom).map((listed) => listed.liveRoomId)).toEqual([OTHER_ROOM]);
  });

  it('never lets a ring with an unreadable expiry through the socket contract', () => {
    for (const expiresAt of [12345, null, 'soon']) {
      expect(chatServerFrameSchema.safeParse({ event: 'ringStarted', data: { ...ring().data, expiresAt } }).success).toBe(false);
    }
  });

  it.each([
    ['thirty seconds ahead', '2026-05-01T10:00:30.000Z', 30, 30],
    ['a fraction of a second ahead rounds up', '2026-05-01T10:00:00.200Z', 1, 15],
    ['sixteen seconds ahead reads as thirty for screen readers', '2026-05-01T10:00:16.000Z', 16, 30],
    ['already past', '2026-05-01T09:59:00.000Z', 0, 0],
    ['unreadable', 'nonsense', 0, 0],
  ])('counts down when the ring is %s', (_name, expiresAt, seconds, spoken) => {
    expect(ringSecondsLeft(expiresAt, NOW)).toBe(seconds);
    expect(ringSecondsForScreenReader(seconds)).toBe(spoken);
  });

  const settings = (dndEnabled: boolean, dndUntil: string | null) => ({ dndEnabled, dndUntil }) as ChatSettings;
  const conversation = (membership: Partial<NonNullable<ChatConversation['membership']>> | null) =>
    ({ membership: membership && { role: 'member', notificationLevel: 'all', mutedUntil: null, isArchived: false, ...membership } }) as ChatConversation;

  it.each([
    ['a plain conversation', undefined, conversation({}), true],
    ['a conversation not loaded', undefined, undefined, true],
    ['a conversation without membership', undefined, conversation(null), true],
    ['muted until later', undefined, conversation({ mutedUntil: '2026-05-01T11:00:00.000Z' }), false],
    ['muted until earlier', undefined, conversation({ mutedUntil: '2026-05-01T09:00:00.000Z' }), true],
    ['notifications off', undefined, conversation({ notificationLevel: 'none' }), false],
    ['do-not-disturb without end', settings(true, null), conversation({}), false],
    ['do-not-disturb that ended', settings(true, '2026-05-01T09:00:00.000Z'), conversation({}), true],
    ['do-not-disturb until later', settings(true, '2026-05-01T11:00:00.000Z'), undefined, false],
  ])('rings aloud for %s: %s', (_name, chatSettings, listed, audible) => {
    expect(isRingAudible(chatSettings, listed, NOW)).toBe(audible);
  });
});

describe('outgoing ring progress', () => {
  const entry = (state: RingProgress['state'], userId = CALLER): RingProgress => ({ liveRoomId: ROOM, userId, state });
  it.each([
    ['a first report is added', [], entry('ringing'), ['ringing']],
    ['ringing becomes answered', [entry('ringing')], entry('answered'), ['answered']],
    ['a decline stays when an answer follows', [entry('declined')], entry('answered'), ['declined']],
    ['a miss stays when ringing follows', [entry('missed')], entry('ringing'), ['missed']],
  ] as const)('%s', (_name, before, update, states) => {
    expect(applyRingProgress(before, update).map((listed) => listed.state)).toEqual(states);
  });

  it('follows the active call: a new call keeps only its own entries, no call keeps none', () => {
    const { store } = setup();
    store.set(ringProgressAtom, [entry('ringing'), { liveRoomId: OTHER_ROOM, userId: CALLER, state: 'ringing' }]);
    store.set(activeCallAtom, activeCall(ROOM, CONVERSATION));
    expect(store.get(ringProgressAtom)).toEqual([entry('ringing')]);
    store.set(activeCallAtom, null);
    expect(store.get(ringProgressAtom)).toEqual([]);
  });
});

describe('frames that end the call', () => {
  it.each([
    ['the room ends', { event: 'liveRoomEnded', data: { liveRoomId: OTHER_ROOM, conversationId: OTHER_CONVERSATION, endedAt: '2026-05-01T10:00:00.000Z' } }, 'ended'],
    ['another device takes it', { event: 'liveRoomSuperseded', data: { liveRoomId: OTHER_ROOM } }, 'superseded'],
    ['an admin removes me', { event: 'liveRoomParticipantRemoved', data: { liveRoomId: OTHER_ROOM, userId: ME, removedBy: CALLER } }, 'removed'],
  ] as const)('ends the active call with a notice when %s', (_name, frame, reason) => {
    const { store, handle } = setup();
    store.set(activeCallAtom, activeCall());
    handle(frame);
    expect(store.get(activeCallAtom)).toBeNull();
    expect(store.get(callExitNoticeAtom)).toEqual({ reason, conversationId: OTHER_CONVERSATION, conversationName: 'تیم' });
  });

  it('tells of a removal from a room I am not in, without a conversation to rejoin', () => {
    const { store, handle } = setup();
    store.set(activeCallAtom, activeCall());
    handle({ event: 'liveRoomParticipantRemoved', data: { liveRoomId: ROOM, userId: ME, removedBy: CALLER } });
    expect(store.get(activeCallAtom)?.liveRoomId).toBe(OTHER_ROOM);
    expect(store.get(callExitNoticeAtom)).toEqual({ reason: 'removed', conversationId: null, conversationName: null });
  });

  it('keeps the cached room of a conversation in step with who joins and leaves, and empties it when it ends', () => {
    const { client, handle } = setup();
    const key = ['/v1/chat/live-rooms', 'conversation', CONVERSATION];
    handle({ event: 'liveRoomStarted', data: { conversationId: CONVERSATION, liveRoom: { id: ROOM, conversationId: CONVERSATION, startedBy: CALLER, startedAt: '2026-05-01T10:00:00.000Z', participantIds: [CALLER] } } });
    handle({ event: 'liveRoomParticipantJoined', data: { liveRoomId: ROOM, conversationId: CONVERSATION, userId: ME } });
    handle({ event: 'liveRoomParticipantJoined', data: { liveRoomId: ROOM, conversationId: CONVERSATION, userId: ME } });
    expect(client.getQueryData<{ participantIds: string[] }>(key)?.participantIds).toEqual([CALLER, ME]);
    handle({ event: 'liveRoomParticipantLeft', data: { liveRoomId: ROOM, conversationId: CONVERSATION, userId: CALLER } });
    expect(client.getQueryData<{ participantIds: string[] }>(key)?.participantIds).toEqual([ME]);
    handle({ event: 'liveRoomEnded', data: { liveRoomId: ROOM, conversationId: CONVERSATION, endedAt: '2026-05-01T10:05:00.000Z' } });
    expect(client.getQueryData(key)).toBeNull();
  });
});

describe('joining', () => {
  const reply = (participantIds: string[], startedBy = CALLER, id = ROOM): LiveRoomJoin => ({
    liveRoom: { id, conversationId: CONVERSATION, startedBy, startedAt: '2026-05-01T10:00:00.000Z', participantIds },
    credential: 'token',
    mediaUrl: 'wss://media.test',
  });

  function controllerWith(join: (conversationId: string) => Promise<LiveRoomJoin>) {
    const store = createStore();
    const leave = vi.fn();
    const onJoinFailed = vi.fn();
    const controller = new JoinController({ store, join, leave, userId: () => ME, organizationId: () => 'org-1', onJoinFailed });
    const ask = (intent: Parameters<typeof controller.request>[0]) => {
      store.set(callIntentAtom, intent);
      controller.request(intent);
    };
    return { store, controller, leave, onJoinFailed, ask };
  }

  it.each([
    ['I started the room', reply([ME], ME), false, true],
    ['I am alone in a room I did not start', reply([ME]), false, true],
    ['I answer a ring while alone', reply([ME]), true, false],
    ['others are there', reply([CALLER, ME]), false, false],
  ])('marks the call outgoing when %s', async (_name, answer, answering, outgoing) => {
    const { store, ask } = controllerWith(async () => answer);
    ask({ conversationId: CONVERSATION, conversationName: 'تیم', answering });
    await vi.waitFor(() => expect(store.get(activeCallAtom)).not.toBeNull());
    expect(store.get(activeCallAtom)).toMatchObject({ organizationId: 'org-1', liveRoomId: ROOM, outgoing, devices: { microphoneEnabled: true, cameraEnabled: false } });
    expect(store.get(callIntentAtom)).toBeNull();
  });

  it('asks once while a join runs, and drops the reply of a cancelled attempt', async () => {
    const replies: ((value: LiveRoomJoin) => void)[] = [];
    const join = vi.fn(() => new Promise<LiveRoomJoin>((resolve) => replies.push(resolve)));
    const { store, controller, ask } = controllerWith(join);
    ask({ conversationId: CONVERSATION, conversationName: null });
    ask({ conversationId: CONVERSATION, conversationName: null });
    expect(join).toHaveBeenCalledTimes(1);
    controller.cancel();
    ask({ conversationId: CONVERSATION, conversationName: null });
    expect(join).toHaveBeenCalledTimes(2);
    replies[0]!(reply([CALLER, ME], CALLER, OTHER_ROOM));
    await Promise.resolve();
    expect(store.get(activeCallAtom)).toBeNull();
    replies[1]!(reply([CALLER, ME]));
    await vi.waitFor(() => expect(store.get(activeCallAtom)?.liveRoomId).toBe(ROOM));
  });

  it('answering while in another call leaves that call and drops the rings of the new one', async () => {
    const { store, leave, ask } = controllerWith(async () => reply([CALLER, ME]));
    store.set(activeCallAtom, activeCall());
    store.set(incomingRingsAtom, [ring().data]);
    ask({ conversationId: CONVERSATION, conversationName: null, answering: true });
    await vi.waitFor(() => expect(store.get(activeCallAtom)?.liveRoomId).toBe(ROOM));
    expect(leave).toHaveBeenCalledWith(expect.objectContaining({ liveRoomId: OTHER_ROOM }));
    expect(store.get(incomingRingsAtom)).toEqual([]);
  });

  it('keeps the intent after a failed join, so the overlay stays until cancelled', async () => {
    const failure = new Error('full');
    const { store, onJoinFailed, ask } = controllerWith(async () => Promise.reject(failure));
    ask({ conversationId: CONVERSATION, conversationName: null });
    await vi.waitFor(() => expect(onJoinFailed).toHaveBeenCalledWith(failure));
    expect(store.get(callIntentAtom)).not.toBeNull();
  });
});

describe('what the desktop dispatcher may ask', () => {
  it('answers and declines rings, and leaves only the call it names', async () => {
    const store = createStore();
    const requests = { leave: vi.fn(async () => undefined), decline: vi.fn(async () => undefined) };
    const operations = createCallHostOperations(store, requests);
    store.set(incomingRingsAtom, [ring().data, ring(OTHER_ROOM).data]);
    operations.answerRing('org-1', { liveRoomId: ROOM, conversationId: CONVERSATION });
    expect(store.get(callIntentAtom)).toEqual({ conversationId: CONVERSATION, conversationName: null, answering: true });
    await operations.declineRing('org-1', OTHER_ROOM);
    expect(store.get(incomingRingsAtom)).toEqual([]);
    expect(requests.decline).toHaveBeenCalledWith(OTHER_ROOM);

    store.set(activeCallAtom, { ...activeCall(), organizationId: 'org-1' });
    expect(operations.activeCall()).toEqual({ active: true, organizationId: 'org-1', callId: OTHER_ROOM });
    await operations.leaveCall(ROOM);
    expect(store.get(activeCallAtom)).not.toBeNull();
    await operations.leaveCall(OTHER_ROOM);
    expect(store.get(activeCallAtom)).toBeNull();
  });
});
