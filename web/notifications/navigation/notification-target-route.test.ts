// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { NotificationTarget } from '../../app/contracts/notifications/targets';
import { focusedTargetOfRoute, notificationTargetRoute, targetCandidateOfRoute } from './notification-target-route';

const C = '0b6f1a52-3c1e-4d2a-9f3b-7c8d9e0f1a2b';
const M = '1c7a2b63-4d2f-4e3b-8a4c-8d9e0f1a2b3c';
const T = '2d8b3c74-5e3a-4f4c-9b5d-9e0f1a2b3c4d';

describe('routes of notification targets', () => {
  const cases: [NotificationTarget, string][] = [
    [{ type: 'mail-message', messageId: M }, `/panel/messages?messageId=${M}`],
    [{ type: 'calendar-event', eventId: M, date: '2026-08-01' }, '/panel/calendar?date=2026-08-01'],
    [{ type: 'chat-conversation', conversationId: C }, `/panel/chat/${C}`],
    [{ type: 'chat-message', conversationId: C, messageId: M }, `/panel/chat/${C}?msg=${M}`],
    [{ type: 'chat-thread', conversationId: C, messageId: M, threadRootId: T }, `/panel/chat/${C}?msg=${M}&thread=${T}`],
    [{ type: 'call-room', roomId: M, conversationId: C }, `/panel/chat/${C}`],
    [{ type: 'alert-list' }, '/panel'],
    [{ type: 'organization-login' }, '/auth/login/psw'],
  ];
  it.each(cases)('%o → %s', (target, route) => {
    expect(notificationTargetRoute(target)).toEqual({ ok: true, route });
  });

  it('refuses a call room without its conversation', () => {
    expect(notificationTargetRoute({ type: 'call-room', roomId: M })).toEqual({
      ok: false,
      message: 'A call-room web route requires conversationId',
    });
  });

  it('reads the target back from every route that names one', () => {
    for (const [target, route] of cases.filter(([target]) => !['calendar-event', 'call-room', 'alert-list'].includes(target.type))) {
      const url = new URL(route, 'https://x');
      expect(focusedTargetOfRoute(url.pathname, url.search)).toEqual(target);
    }
  });

  it.each([
    ['/panel/chat/not-a-uuid', ''],
    [`/panel/chat/${C}/extra`, ''],
    ['/panel/messages', ''],
    ['/panel/calendar', '?date=tomorrow'],
    ['/panel/chat/%E0%A4%A', ''],
    ['/account', ''],
  ])('finds no target on %s%s', (pathname, search) => {
    expect(focusedTargetOfRoute(pathname, search)).toBeNull();
  });

  // Identifiers the service might one day send in another form must still name only their own
  // path segment and query value: every one is encoded on the way out and decoded on the way in.
  describe('round trips of identifiers with reserved characters', () => {
    const ids = ['a/b', 'a?b=c', 'a#b', '100%', '%2F', 'a b&c', '../../auth'];
    const shapes = (id: string) =>
      [
        { type: 'mail-message', messageId: id },
        { type: 'calendar-date', date: id },
        { type: 'chat-conversation', conversationId: id },
        { type: 'chat-message', conversationId: id, messageId: `${id}-m` },
        { type: 'chat-thread', conversationId: id, messageId: `${id}-m`, threadRootId: `${id}-t` },
      ] as unknown as NotificationTarget[];
    const cases = ids.flatMap((id) => shapes(id).map((target) => [id, target.type, target] as const));

    it.each(cases)('%s in %s', (_id, _type, target) => {
      const route = notificationTargetRoute(target);
      if (!route.ok) throw new Error(route.message);
      const url = new URL(route.route, 'https://x');
      expect(url.hash).toBe('');
      expect(url.pathname.split('/')).toHaveLength(target.type.startsWith('chat-') ? 4 : 3);
      expect(targetCandidateOfRoute(url.pathname, url.searchParams)).toEqual(target);
    });

    it('keeps a conversation id with a slash inside one path segment', () => {
      const route = notificationTargetRoute({ type: 'chat-conversation', conversationId: 'a/b' } as unknown as NotificationTarget);
      expect(route).toEqual({ ok: true, route: '/panel/chat/a%2Fb' });
    });
  });
});
