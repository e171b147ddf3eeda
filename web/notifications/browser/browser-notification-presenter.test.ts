import { describe, expect, it, vi } from 'vitest';
import {
  TEST_ORGANIZATION_ID as ORG,
  testDisplayModel,
  testPreview,
  testUuid,
} from '../../app/contracts/notifications/notification-fixtures';
import type { SanitizedDisplayModel } from '../../app/contracts/notifications/display-models';
import { BrowserNotificationPresenter, type WebNotificationLike } from './browser-notification-presenter';

interface Shown extends WebNotificationLike {
  title: string;
  body: string;
  tag: string;
  closed: boolean;
}

function setUp(options: { hidden?: boolean; permission?: NotificationPermission } = {}) {
  const state = { hidden: options.hidden ?? true, permission: options.permission ?? ('granted' as NotificationPermission) };
  const shown: Shown[] = [];
  const onAction = vi.fn();
  const presenter = new BrowserNotificationPresenter({
    allTabsHidden: () => state.hidden,
    notificationPermission: () => state.permission,
    createNativeNotification: (title, { body, tag }) => {
      const notification: Shown = { title, body, tag, closed: false, onclick: null, close: () => (notification.closed = true) };
      shown.push(notification);
      return notification;
    },
    onAction,
  });
  return { presenter, shown, onAction, state };
}

const ringModel = (actions: ('answer-ring' | 'decline-ring')[]): SanitizedDisplayModel => {
  const target = { organizationId: ORG, target: { type: 'call-room' as const, roomId: testUuid(50), conversationId: testUuid(1) } };
  return testDisplayModel({
    kind: 'ring',
    target,
    groupKey: `ring:${testUuid(7)}`,
    actions: actions.map((type) => ({ type, target })),
    expiresAt: '2026-08-01T14:13:03.879Z',
  });
};

describe('browser notification presenter', () => {
  it('shows a Web Notification when every tab is hidden and permission is granted, and no card', () => {
    const { presenter, shown } = setUp();
    const model = testDisplayModel({ preview: { level: 'sender-only', organizationName: 'Acme', senderName: 'Sara' } });
    expect(presenter.present(model)).toEqual({ id: 'browser-notification-1' });
    expect(shown).toMatchObject([{ title: 'Sara — Acme', body: 'New activity' }]);
    expect(presenter.items()).toEqual([]);
  });

  it.each<[string, { hidden?: boolean; permission?: NotificationPermission }]>([
    ['a tab is visible', { hidden: false }],
    ['permission is default', { permission: 'default' }],
    ['permission is denied', { permission: 'denied' }],
  ])('shows a card when %s', (_, options) => {
    const { presenter, shown } = setUp(options);
    const handle = presenter.present(testDisplayModel());
    expect(shown).toEqual([]);
    expect(presenter.items().map((item) => item.handle)).toEqual([handle]);
  });

  it('titles and tags by preview level and target', () => {
    const { presenter, shown } = setUp();
    const messageTarget = { type: 'chat-message' as const, conversationId: testUuid(1), messageId: testUuid(2) };
    presenter.present(testDisplayModel({ preview: testPreview(), target: { organizationId: ORG, target: messageTarget } }));
    presenter.present(testDisplayModel({ preview: { level: 'organization-only', organizationName: 'Acme' } }));
    presenter.present(ringModel([]));
    expect(shown.map(({ title, body, tag }) => ({ title, body, tag }))).toEqual([
      { title: 'Sara — Acme', body: 'Hello there', tag: `qiro:${ORG}:chat-message:${testUuid(1)}:${testUuid(2)}` },
      { title: 'Acme', body: 'New activity', tag: `qiro:${ORG}:chat-conversation:${testDisplayModel().groupKey}` },
      { title: 'Sara — Acme', body: 'Hello there', tag: `qiro:${ORG}:call-room:${testUuid(50)}` },
    ]);
  });

  it('answers a ring on click when offered, else declines, else does nothing', () => {
    const { presenter, shown, onAction } = setUp();
    const answer = presenter.present(ringModel(['decline-ring', 'answer-ring']));
    const decline = presenter.present(ringModel(['decline-ring']));
    presenter.present(ringModel([]));
    const open = presenter.present(testDisplayModel());
    for (const notification of shown) notification.onclick?.(new Event('click'));
    expect(onAction.mock.calls).toEqual([
      [answer, 'answer-ring'],
      [decline, 'decline-ring'],
      [open, 'open-target'],
    ]);
  });

  it('keeps a Web Notification one when a tab becomes visible, and replaces it on update', () => {
    const { presenter, shown, state } = setUp();
    const first = presenter.present(testDisplayModel());
    state.hidden = false;
    const second = presenter.present(testDisplayModel({ count: 2 }));
    expect(presenter.items().map((item) => item.handle)).toEqual([second]);
    presenter.update(first, testDisplayModel({ count: 3 }));
    expect(shown[0]!.closed).toBe(true);
    // Decided afresh, in its old place: now a card before the second.
    expect(presenter.items().map((item) => [item.handle, item.model.count])).toEqual([
      [first, 3],
      [second, 2],
    ]);
  });

  it('closes and forgets everything when destroyed, and then only hands out handles', () => {
    const { presenter, shown, state } = setUp();
    presenter.present(testDisplayModel());
    state.hidden = false;
    presenter.present(testDisplayModel());
    const listener = vi.fn();
    presenter.subscribe(listener);
    presenter.destroy();
    expect(shown[0]!.closed).toBe(true);
    expect(presenter.items()).toEqual([]);
    expect(listener).toHaveBeenCalledTimes(1);
    expect(presenter.present(testDisplayModel())).toEqual({ id: 'browser-notification-3' });
    expect(presenter.items()).toEqual([]);
  });

  it('falls back to a card when the browser refuses to construct a notification', () => {
    const presenter = new BrowserNotificationPresenter({
      allTabsHidden: () => true,
      notificationPermission: () => 'granted',
      createNativeNotification: () => {
        throw new TypeError('Illegal constructor');
      },
      onAction: vi.fn(),
    });
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    presenter.present(testDisplayModel());
    expect(presenter.items()).toHaveLength(1);
  });
});
