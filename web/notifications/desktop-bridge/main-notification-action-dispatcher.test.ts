// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import type { SanitizedAction } from '../../app/contracts/notifications/actions';
import type { NotificationTarget } from '../../app/contracts/notifications/targets';
import { MainNotificationActionDispatcher, type CallStatus, type DispatcherCallbacks } from './main-notification-action-dispatcher';

const ROOM_R = '00000000-0000-4000-8000-000000000001';
const ROOM_S = '00000000-0000-4000-8000-000000000002';
const CONVERSATION = '00000000-0000-4000-8000-000000000003';
const MESSAGE = '00000000-0000-4000-8000-000000000004';
const ROOT = '00000000-0000-4000-8000-000000000005';
const ALERT = '00000000-0000-4000-8000-000000000006';

const NO_CALL: CallStatus = { active: false, organizationId: null, callId: null };

function harness(options: { active?: string; call?: CallStatus; conflict?: 'leave' | 'cancel'; switched?: 'switched' | 'auth-required' } = {}) {
  const log: string[] = [];
  let active = options.active ?? 'a.test';
  const callbacks: DispatcherCallbacks = {
    focusMain: () => void log.push('focus'),
    activeOrganization: () => active,
    activeCall: () => options.call ?? NO_CALL,
    confirmCallConflict: vi.fn(async (conflict) => {
      log.push(`confirm ${conflict.kind}`);
      return options.conflict ?? 'leave';
    }),
    leaveCall: async (callId) => void log.push(`leave ${callId}`),
    switchOrganization: async (target) => {
      log.push(`switch ${target.organizationId}`);
      if ((options.switched ?? 'switched') === 'switched') active = target.organizationId;
      return options.switched ?? 'switched';
    },
    navigate: (path) => void log.push(`navigate ${path}`),
    markAlertRead: async (_organizationId, alertId) => void log.push(`read ${alertId}`),
    reply: async (organizationId, reply) => void log.push(`reply ${organizationId} ${JSON.stringify(reply)}`),
    answerRing: (_organizationId, ring) => void log.push(`answer ${ring.roomId}`),
    declineRing: async (_organizationId, roomId) => void log.push(`decline ${roomId}`),
  };
  return { dispatcher: new MainNotificationActionDispatcher(callbacks), log, callbacks };
}

const action = (type: SanitizedAction['type'], target: NotificationTarget, organizationId = 'a.test', extra = {}) =>
  ({ type, target: { organizationId, target }, ...extra }) as SanitizedAction;

describe('MainNotificationActionDispatcher', () => {
  it.each([
    ['opens a conversation', action('open-target', { type: 'chat-conversation', conversationId: CONVERSATION }), undefined, 'handled', `navigate /panel/chat/${CONVERSATION}`],
    ['marks an alert read', action('mark-read', { type: 'alert-list' }, 'a.test', { alertId: ALERT }), undefined, 'handled', `read ${ALERT}`],
    ['fails mark-read without an alert', action('mark-read', { type: 'alert-list' }, 'a.test', { eventId: ALERT }), undefined, 'failed', null],
    ['replies in a thread', action('reply', { type: 'chat-thread', conversationId: CONVERSATION, messageId: MESSAGE, threadRootId: ROOT }), '  hi  ', 'handled',
      `reply a.test ${JSON.stringify({ conversationId: CONVERSATION, messageId: MESSAGE, threadRootId: ROOT, text: 'hi' })}`],
    ['fails a blank reply', action('reply', { type: 'chat-conversation', conversationId: CONVERSATION }), '   ', 'failed', null],
    ['fails a reply to mail', action('reply', { type: 'mail-message', messageId: MESSAGE }), 'hi', 'failed', null],
    ['fails a call-room route without conversation', action('open-target', { type: 'call-room', roomId: ROOM_R }), undefined, 'failed', null],
    ['answers a ring', action('answer-ring', { type: 'call-room', roomId: ROOM_R, conversationId: CONVERSATION }), undefined, 'handled', `answer ${ROOM_R}`],
    ['declines a ring', action('decline-ring', { type: 'call-room', roomId: ROOM_R }), undefined, 'handled', `decline ${ROOM_R}`],
  ])('%s', async (_name, request, replyText, result, effect) => {
    const { dispatcher, log } = harness();
    await expect(dispatcher.dispatch({ requestId: 'r1', action: request, replyText })).resolves.toBe(result);
    expect(log[0]).toBe('focus');
    expect(log.slice(1)).toEqual(effect === null ? [] : [effect]);
  });

  it('switches first to the action organisation; a switch that needs sign-in ends there', async () => {
    const open = action('open-target', { type: 'alert-list' }, 'b.test');
    const switched = harness();
    await expect(switched.dispatcher.dispatch({ requestId: 'r', action: open })).resolves.toBe('handled');
    expect(switched.log).toEqual(['focus', 'switch b.test', 'navigate /panel']);
    const login = harness({ switched: 'auth-required' });
    await expect(login.dispatcher.dispatch({ requestId: 'r', action: open })).resolves.toBe('auth-required');
    expect(login.log).toEqual(['focus', 'switch b.test']);
  });

  it.each([
    ['a toast of another organisation during a call', { active: true, organizationId: 'a.test', callId: ROOM_S }, action('open-target', { type: 'alert-list' }, 'b.test'), 'switch-organization'],
    ['a ring of another room during a call', { active: true, organizationId: 'a.test', callId: ROOM_S }, action('answer-ring', { type: 'call-room', roomId: ROOM_R, conversationId: CONVERSATION }), 'answer-ring'],
  ])('asks before leaving the call for %s', async (_name, call, request, kind) => {
    const cancel = harness({ call, conflict: 'cancel' });
    await expect(cancel.dispatcher.dispatch({ requestId: 'r', action: request })).resolves.toBe('cancelled');
    expect(cancel.log).toEqual(['focus', `confirm ${kind}`]);
    const leave = harness({ call });
    await expect(leave.dispatcher.dispatch({ requestId: 'r', action: request })).resolves.toBe('handled');
    expect(leave.log.slice(0, 3)).toEqual(['focus', `confirm ${kind}`, `leave ${ROOM_S}`]);
  });

  it('answers the ring of the call already joined without asking', async () => {
    const { dispatcher, callbacks } = harness({ call: { active: true, organizationId: 'a.test', callId: ROOM_R } });
    await dispatcher.dispatch({ requestId: 'r', action: action('answer-ring', { type: 'call-room', roomId: ROOM_R, conversationId: CONVERSATION }) });
    expect(callbacks.confirmCallConflict).not.toHaveBeenCalled();
  });

  it('runs a repeated request id once and gives the first outcome', async () => {
    const { dispatcher, log } = harness();
    const open = action('open-target', { type: 'alert-list' });
    const [first, second] = await Promise.all([dispatcher.dispatch({ requestId: 'same', action: open }), dispatcher.dispatch({ requestId: 'same', action: open })]);
    expect([first, second]).toEqual(['handled', 'handled']);
    expect(log).toEqual(['focus', 'navigate /panel']);
  });

  it('gives "failed" when a step throws', async () => {
    const { dispatcher, callbacks } = harness();
    callbacks.markAlertRead = async () => {
      throw new Error('offline');
    };
    await expect(dispatcher.dispatch({ requestId: 'r', action: action('mark-read', { type: 'alert-list' }, 'a.test', { alertId: ALERT }) })).resolves.toBe('failed');
  });
});
