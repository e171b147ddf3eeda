// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { reconnectDelayMs } from './reconnect-backoff';
import { notificationStreamSubprotocols, notificationStreamUrl } from './stream-address';
import { parseNotificationFrame } from './frame-intake';

describe('stream address', () => {
  it.each([
    ['https://api.acme.example:8443/base/path?x=1#frag', 'desktop-stream', 'wss://api.acme.example:8443/v1/notifications/ws?channel=desktop-stream'],
    ['http://127.0.0.1:5180', 'browser-stream', 'ws://127.0.0.1:5180/v1/notifications/ws?channel=browser-stream'],
    ['https://api.acme.example:443/', 'browser-stream', 'wss://api.acme.example/v1/notifications/ws?channel=browser-stream'],
  ])('%s on %s → %s', (origin, channel, url) => {
    expect(notificationStreamUrl(origin, channel)).toBe(url);
  });

  it.each(['ftp://api.acme.example', 'wss://api.acme.example', 'javascript:alert(1)', 'api.acme.example', ''])(
    'refuses %j',
    (origin) => {
      expect(() => notificationStreamUrl(origin, 'desktop-stream')).toThrow('Notification Service requires a trusted HTTP API origin');
    },
  );

  it('allows plain http only towards this machine, and only in a development build', () => {
    expect(notificationStreamUrl('http://localhost:8080', 'browser-stream', true)).toBe('ws://localhost:8080/v1/notifications/ws?channel=browser-stream');
    for (const [origin, development] of [
      ['http://127.0.0.1:5180', false],
      ['http://api.acme.example', true],
      ['http://10.0.0.1', true],
    ] as const) {
      expect(() => notificationStreamUrl(origin, 'browser-stream', development)).toThrow('Notification Service requires a trusted HTTP API origin');
    }
    expect(notificationStreamUrl('https://api.acme.example', 'browser-stream', false)).toBe('wss://api.acme.example/v1/notifications/ws?channel=browser-stream');
  });

  it('carries the token unchanged in the second subprotocol', () => {
    expect(notificationStreamSubprotocols('abc.DEF-123')).toEqual(['qiro.notifications.v1', 'qiro.token.abc.DEF-123']);
  });
});

describe('reconnect backoff', () => {
  it('doubles the cap up to thirty seconds and scales it by the random draw', () => {
    expect([0, 1, 2, 3, 4, 5, 6, 40].map((n) => reconnectDelayMs(n, 0.999))).toEqual([
      999, 1998, 3996, 7992, 15984, 29970, 29970, 29970,
    ]);
    expect(reconnectDelayMs(3, 0)).toBe(0);
  });

  it('limits a random source that strays out of range', () => {
    expect(reconnectDelayMs(0, 1.7)).toBe(1000);
    expect(reconnectDelayMs(0, -3)).toBe(0);
    expect(reconnectDelayMs(0, Number.NaN)).toBe(0);
  });
});

describe('frame intake', () => {
  it.each([
    ['binary data', new Uint8Array([123, 125])],
    ['text that is not JSON', '{"type":'],
    ['JSON that is no frame', '{"type":"hello"}'],
    ['a JSON number', '42'],
  ])('treats %s as malformed', (_label, data) => {
    expect(parseNotificationFrame(data)).toBeNull();
  });

  it('answers a valid frame', () => {
    expect(parseNotificationFrame('{"type":"resync-required","schemaVersion":1}')).toEqual({ type: 'resync-required', schemaVersion: 1 });
  });
});
