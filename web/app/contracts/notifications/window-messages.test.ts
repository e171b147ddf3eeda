import { describe, expect, it } from 'vitest';
import { TEST_ORGANIZATION_ID, chatTarget, testDisplayModel } from './notification-fixtures';
import { IPC_EVENTS, InvalidNotificationIpcMessage, parseIpcMessage, type NotificationIpcDirection } from './window-messages';

const CHANNEL: Record<NotificationIpcDirection, string> = {
  'service-to-renderer': IPC_EVENTS.serviceToRenderer,
  'renderer-to-service': IPC_EVENTS.rendererToService,
  'service-to-main': IPC_EVENTS.serviceToMain,
  'main-to-service': IPC_EVENTS.mainToService,
};

function parses(direction: NotificationIpcDirection, payload: unknown): boolean {
  try {
    parseIpcMessage(direction, CHANNEL[direction], payload);
    return true;
  } catch (error) {
    expect(error).toBeInstanceOf(InvalidNotificationIpcMessage);
    return false;
  }
}

const connection = {
  organizationId: TEST_ORGANIZATION_ID,
  connection: 'connected',
  unread: { messages: 3, conversations: 1 },
  loginRequired: false,
};
const profile = {
  organizationId: TEST_ORGANIZATION_ID,
  title: 'Acme',
  logoUrl: null,
  backgroundEnabled: true,
  connectionLabel: 'acme.example',
};
const runtimeState = (overrides: { connection?: object; profile?: object } = {}) => ({
  version: 1,
  type: 'runtime-state',
  profiles: [{ ...profile, ...overrides.profile }],
  connections: [{ ...connection, ...overrides.connection }],
});

describe('channel names', () => {
  it('names the four channels', () => {
    expect(IPC_EVENTS).toEqual({
      serviceToRenderer: 'qiro:notification-service:renderer',
      rendererToService: 'qiro:notification-renderer:service',
      serviceToMain: 'qiro:notification-service:main',
      mainToService: 'qiro:notification-main:service',
    });
  });
});

describe('parseIpcMessage', () => {
  it('throws on a channel of another direction, even for a valid payload', () => {
    const message = { version: 1, type: 'reconnect-organization', organizationId: TEST_ORGANIZATION_ID };
    expect(parseIpcMessage('main-to-service', IPC_EVENTS.mainToService, message)).toEqual(message);
    expect(() => parseIpcMessage('main-to-service', IPC_EVENTS.serviceToMain, message)).toThrow(InvalidNotificationIpcMessage);
    expect(() => parseIpcMessage('main-to-service', 'qiro:something-else', message)).toThrow('Invalid notification IPC message');
  });

  it('names its error', () => {
    const error = new InvalidNotificationIpcMessage();
    expect(error.name).toBe('InvalidNotificationIpcMessage');
    expect(error).toBeInstanceOf(Error);
  });

  it('refuses an unknown direction key', () => {
    expect(() => parseIpcMessage('sideways' as NotificationIpcDirection, 'x', {})).toThrow(InvalidNotificationIpcMessage);
  });

  it.each([
    ['version 2', { version: 2, type: 'ready' }],
    ['version as the text "1"', { version: '1', type: 'ready' }],
    ['no version', { type: 'ready' }],
    ['an extra key', { version: 1, type: 'ready', at: 1 }],
    ['an unknown type', { version: 1, type: 'hello' }],
    ['not an object', 'ready'],
    ['null', null],
  ])('refuses a message with %s', (_label, payload) => {
    expect(parses('renderer-to-service', payload)).toBe(false);
  });

  it.each<[NotificationIpcDirection, unknown, boolean]>([
    ['main-to-service', { version: 1, type: 'profiles-changed' }, true],
    ['main-to-service', { version: 1, type: 'profiles-changed', organizationId: TEST_ORGANIZATION_ID }, true],
    ['main-to-service', { version: 1, type: 'active-organization-changed', organizationId: null }, true],
    ['main-to-service', { version: 1, type: 'active-organization-changed' }, false],
    ['main-to-service', { version: 1, type: 'organization-logout', organizationId: 'Acme.example' }, false],
    ['main-to-service', { version: 1, type: 'action-result', requestId: 'req-1', result: 'handled' }, true],
    ['main-to-service', { version: 1, type: 'action-result', requestId: 'req 1', result: 'handled' }, false],
    ['main-to-service', { version: 1, type: 'action-result', requestId: 'req-1', result: 'failed' }, false],
    ['renderer-to-service', { version: 1, type: 'action', presentationId: 'p1', action: 'answer-ring' }, true],
    ['renderer-to-service', { version: 1, type: 'action', presentationId: 'p1', action: 'snooze' }, false],
    ['renderer-to-service', { version: 1, type: 'error', code: 'render-failed' }, true],
    ['renderer-to-service', { version: 1, type: 'error', code: 'boom' }, false],
    ['service-to-renderer', { version: 1, type: 'present', presentationId: 'p1', model: testDisplayModel() }, true],
    ['service-to-renderer', { version: 1, type: 'update', presentationId: 'p1', model: testDisplayModel({ count: 0 }) }, false],
    ['service-to-renderer', { version: 1, type: 'theme', theme: 'dark' }, true],
    ['service-to-renderer', { version: 1, type: 'theme', theme: 'sepia' }, false],
    ['service-to-renderer', { version: 1, type: 'clear' }, true],
    [
      'service-to-main',
      { version: 1, type: 'action', requestId: 'r', action: { type: 'open-target', target: { organizationId: TEST_ORGANIZATION_ID, target: chatTarget(1) } } },
      true,
    ],
    ['service-to-main', { version: 1, type: 'action', requestId: 'r', action: { type: 'open-target', target: chatTarget(1) } }, false],
    ['service-to-main', runtimeState(), true],
    ['service-to-main', { version: 1, type: 'runtime-state', profiles: [], connections: [] }, true],
    ['service-to-main', runtimeState({ connection: { unread: { messages: -1, conversations: 0 } } }), false],
    ['service-to-main', runtimeState({ connection: { unread: { messages: 2.5, conversations: 0 } } }), false],
    ['service-to-main', runtimeState({ connection: { connection: 'offline' } }), false],
    ['service-to-main', runtimeState({ profile: { logoUrl: 'not a url' } }), false],
    ['service-to-main', runtimeState({ profile: { logoUrl: 'data:image/png;base64,AA' } }), true],
  ])('%s %j → %s', (direction, payload, valid) => {
    expect(parses(direction, payload)).toBe(valid);
  });

  it('returns a runtime-state logoUrl trimmed and everything else as received', () => {
    const payload = runtimeState({ profile: { logoUrl: '  https://acme.example/logo.png \n' } });
    const message = parseIpcMessage('service-to-main', IPC_EVENTS.serviceToMain, payload);
    expect(message).toEqual(runtimeState({ profile: { logoUrl: 'https://acme.example/logo.png' } }));
  });
});
