// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import type { SanitizedAction } from '../../app/contracts/notifications/actions';
import type { NotificationTarget } from '../../app/contracts/notifications/targets';
import { TEST_ORGANIZATION_ID as ORG, testUuid } from '../../app/contracts/notifications/notification-fixtures';
import { WebNotificationActionDispatcher } from './web-notification-action-dispatcher';

const conversation = testUuid(1);
const message = testUuid(2);
const root = testUuid(3);
const room = testUuid(4);
const alert = testUuid(5);

function setUp() {
  const navigate = vi.fn();
  const requests = {
    markAlertRead: vi.fn(async () => undefined),
    sendChatMessage: vi.fn(async () => undefined),
    replyToChatMessage: vi.fn(async () => undefined),
    answerRing: vi.fn(async () => undefined),
    declineRing: vi.fn(async () => undefined),
  };
  return { navigate, requests, dispatcher: new WebNotificationActionDispatcher({ organizationId: ORG, navigate, requests }) };
}

const action = (type: SanitizedAction['type'], target: NotificationTarget, extra: object = {}, organizationId = ORG) =>
  ({ type, target: { organizationId, target }, ...extra }) as SanitizedAction;

describe('web notification action dispatcher', () => {
  it.each<[string, SanitizedAction, { replyText?: string } | undefined, string]>([
    ['another organisation', action('open-target', { type: 'alert-list' }, {}, 'other.example'), undefined, 'Browser notification action is not for the Active Organization'],
    ['a call room without conversation', action('open-target', { type: 'call-room', roomId: room }), undefined, 'A call-room web route requires conversationId'],
    ['mark-read without alert', action('mark-read', { type: 'alert-list' }, { eventId: testUuid(9) }), undefined, 'Notification Service Alert read requires alertId'],
    ['a blank reply', action('reply', { type: 'chat-conversation', conversationId: conversation }), { replyText: '  ' }, 'Notification reply requires non-blank replyText'],
    ['a reply without text', action('reply', { type: 'chat-conversation', conversationId: conversation }), undefined, 'Notification reply requires non-blank replyText'],
    ['a reply to mail', action('reply', { type: 'mail-message', messageId: message }), { replyText: 'hi' }, 'Notification reply cannot target mail-message'],
    ['answering outside a call room', action('answer-ring', { type: 'call-room', roomId: room }), undefined, 'Answer Ring requires a call-room with conversationId'],
    ['declining outside a call room', action('decline-ring', { type: 'alert-list' }), undefined, 'Decline Ring requires a call-room'],
    ['an unknown action', { type: 'snooze', target: { organizationId: ORG, target: { type: 'alert-list' } } } as unknown as SanitizedAction, undefined, 'Unsupported notification action: snooze'],
  ])('refuses %s', async (_, refused, options, text) => {
    const { dispatcher, navigate, requests } = setUp();
    await expect(dispatcher.dispatch(refused, options)).rejects.toMatchObject({ name: 'InvalidWebNotificationActionError', message: text });
    expect(navigate).not.toHaveBeenCalled();
    expect(Object.values(requests).flatMap((request) => request.mock.calls)).toEqual([]);
  });

  it('opens targets, marks alerts read, and answers and declines rings', async () => {
    const { dispatcher, navigate, requests } = setUp();
    await dispatcher.dispatch(action('open-target', { type: 'chat-message', conversationId: conversation, messageId: message }));
    await dispatcher.dispatch(action('mark-read', { type: 'alert-list' }, { alertId: alert }));
    await dispatcher.dispatch(action('answer-ring', { type: 'call-room', roomId: room, conversationId: conversation }));
    await dispatcher.dispatch(action('decline-ring', { type: 'call-room', roomId: room }));
    expect(navigate).toHaveBeenCalledWith(`/panel/chat/${conversation}?msg=${message}`);
    expect(requests.markAlertRead).toHaveBeenCalledWith(alert);
    expect(requests.answerRing).toHaveBeenCalledWith(conversation);
    expect(requests.declineRing).toHaveBeenCalledWith(room);
  });

  it('sends replies as one escaped paragraph to the right place', async () => {
    const { dispatcher, requests } = setUp();
    const text = `<b>"Tom" & 'Jerry'</b>`;
    const content = '<p>&lt;b&gt;&quot;Tom&quot; &amp; &#39;Jerry&#39;&lt;/b&gt;</p>';
    await dispatcher.dispatch(action('reply', { type: 'chat-conversation', conversationId: conversation }), { replyText: text });
    await dispatcher.dispatch(action('reply', { type: 'chat-message', conversationId: conversation, messageId: message }), { replyText: text });
    await dispatcher.dispatch(
      action('reply', { type: 'chat-thread', conversationId: conversation, messageId: message, threadRootId: root }),
      { replyText: text },
    );
    expect(requests.sendChatMessage.mock.calls).toEqual([
      [conversation, { content }],
      [conversation, { content, replyToId: message }],
    ]);
    expect(requests.replyToChatMessage.mock.calls).toEqual([[root, { content }]]);
  });
});
