// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { testDelivery, testUuid } from '../../app/contracts/notifications/notification-fixtures';
import type { AcceptResult, IncomingDelivery } from './incoming-delivery';
import { STABLE_CONNECTION_MS } from './notification-stream-client';
import { settle, streamHarness, type FakeSocket } from './stream-test-harness';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

const event = (cursor: string, n = Number(cursor)) => ({ type: 'event', schemaVersion: 1, cursor, event: testDelivery(n) });

async function connect(harness: ReturnType<typeof streamHarness>, helloCursor: string): Promise<FakeSocket> {
  await harness.client.start();
  const socket = harness.socket();
  socket.open();
  socket.hello(helloCursor);
  await settle();
  return socket;
}

describe('hello and resume', () => {
  it('jumps a fresh client to the service cursor, resumes there and then reconciles', async () => {
    const order: string[] = [];
    const harness = streamHarness({
      reconcile: () => {
        order.push(`reconcile after ${harness.socket().resumes.join(',')}`);
      },
    });
    const socket = await connect(harness, '41');
    expect(socket.resumes).toEqual(['41']);
    expect(order).toEqual(['reconcile after 41']);
    expect(harness.reports).toEqual(['connecting', 'connected']);
  });

  it('does not reconcile when the service is at cursor 0', async () => {
    const reconcile = vi.fn();
    const harness = streamHarness({ reconcile });
    const socket = await connect(harness, '0');
    expect(socket.resumes).toEqual(['0']);
    expect(reconcile).not.toHaveBeenCalled();
  });

  it('resumes a client from its own cursor: older events are silent, newer live, all acknowledged', async () => {
    const reconcile = vi.fn();
    const harness = streamHarness({ initialCursor: '41', reconcile });
    const socket = await connect(harness, '45');
    expect(socket.resumes).toEqual(['41']);
    for (const cursor of ['42', '43', '44', '45', '46']) socket.receive(event(cursor));
    await settle();
    expect(harness.accepted.map((d) => [d.cursor, d.presentation])).toEqual([
      ['42', 'silent'],
      ['43', 'silent'],
      ['44', 'silent'],
      ['45', 'silent'],
      ['46', 'live'],
    ]);
    expect(harness.accepted[0]).toMatchObject({ organizationId: 'acme.example', event: testDelivery(42) });
    expect(harness.accepted[0]).not.toHaveProperty('delivery');
    expect(socket.acks).toEqual(['42', '43', '44', '45', '46']);
    expect(reconcile).not.toHaveBeenCalled();
  });

  it('opens the stream address with both subprotocols', async () => {
    const harness = streamHarness({ apiOrigin: 'https://api.acme.example:8443/some/path', getAccessToken: async () => 'secret-token' });
    await harness.client.start();
    expect(harness.socket().url).toBe('wss://api.acme.example:8443/v1/notifications/ws?channel=desktop-stream');
    expect(harness.socket().protocols).toEqual(['qiro.notifications.v1', 'qiro.token.secret-token']);
  });

  it('refuses a cursor that is not decimal at construction', () => {
    expect(() => streamHarness({ initialCursor: '007' })).toThrow('Notification stream cursor must be a decimal cursor');
  });
});

describe('positions across connections', () => {
  async function reconnect(harness: ReturnType<typeof streamHarness>, current: string, oldest = '0'): Promise<FakeSocket> {
    harness.socket().serverClose(1006);
    await vi.advanceTimersByTimeAsync(harness.delays.at(-1)!);
    const socket = harness.socket();
    socket.open();
    socket.receive({ type: 'hello', schemaVersion: 1, currentCursor: current, oldestRetainedCursor: oldest });
    await settle();
    return socket;
  }

  it('jumps once: a client still at cursor 0 resumes from 0 on every later connection', async () => {
    const reconcile = vi.fn();
    const harness = streamHarness({ reconcile });
    expect((await connect(harness, '0')).resumes).toEqual(['0']);
    const second = await reconnect(harness, '10');
    expect(second.resumes).toEqual(['0']);
    for (let cursor = 1; cursor <= 10; cursor += 1) second.receive(event(String(cursor)));
    await settle();
    expect(harness.accepted.map((d) => d.cursor)).toEqual(['1', '2', '3', '4', '5', '6', '7', '8', '9', '10']);
    expect(second.acks).toHaveLength(10);
    expect(reconcile).not.toHaveBeenCalled();

    const jumped = streamHarness({ reconcile });
    expect((await connect(jumped, '5')).resumes).toEqual(['5']);
    expect((await reconnect(jumped, '15')).resumes).toEqual(['5']);
    expect(reconcile).toHaveBeenCalledTimes(1);
  });

  it('takes a service cursor below its own for a reset log: resumes before its oldest frame and reconciles', async () => {
    const reconcile = vi.fn();
    const harness = streamHarness({ initialCursor: '50', reconcile });
    await harness.client.start();
    const socket = harness.socket();
    socket.open();
    socket.receive({ type: 'hello', schemaVersion: 1, currentCursor: '3', oldestRetainedCursor: '1' });
    await settle();
    expect(socket.resumes).toEqual(['0']);
    expect(reconcile).toHaveBeenCalledTimes(1);
    for (const cursor of ['1', '2', '3', '4']) socket.receive(event(cursor));
    await settle();
    expect(harness.accepted.map((d) => [d.cursor, d.presentation])).toEqual([
      ['1', 'silent'],
      ['2', 'silent'],
      ['3', 'silent'],
      ['4', 'live'],
    ]);
    expect((await reconnect(harness, '4', '1')).resumes).toEqual(['4']);
  });

  it('reconciles when the service no longer holds the frames after its cursor', async () => {
    const reconcile = vi.fn();
    const harness = streamHarness({ initialCursor: '10', reconcile });
    await harness.client.start();
    const socket = harness.socket();
    socket.open();
    socket.receive({ type: 'hello', schemaVersion: 1, currentCursor: '40', oldestRetainedCursor: '30' });
    await settle();
    expect(socket.resumes).toEqual(['10']);
    expect(reconcile).toHaveBeenCalledTimes(1);
  });
});

describe('frames', () => {
  it('steps past a logged frame it cannot read with one log line, and goes on', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const harness = streamHarness();
    const socket = await connect(harness, '0');
    const newer = { ...testDelivery(2), kind: 'poll.vote.cast' };
    socket.receive(event('1'));
    socket.receive({ type: 'event', schemaVersion: 1, cursor: '2', event: newer });
    socket.receive({ type: 'poll-closed', schemaVersion: 1, cursor: '3', pollId: testUuid(9) });
    socket.receive(event('4'));
    await settle();
    expect(socket.closedWith).toBeNull();
    expect(harness.accepted.map((d) => d.cursor)).toEqual(['1', '4']);
    expect(socket.acks).toEqual(['1', '2', '3', '4']);
    expect(warn).toHaveBeenCalledTimes(2);
    expect(JSON.stringify(warn.mock.calls)).not.toContain('poll.vote.cast');
    warn.mockRestore();
  });

  it('closes with 4002 on an event before hello, and ignores a pong before hello', async () => {
    const harness = streamHarness();
    await harness.client.start();
    const socket = harness.socket();
    socket.open();
    socket.receive({ type: 'pong', schemaVersion: 1, nonce: 'browser-1' });
    expect(socket.closedWith).toBeNull();
    socket.receive(event('1'));
    await settle();
    expect(socket.closedWith).toEqual({ code: 4002, reason: 'Malformed notification stream frame' });
    expect(harness.accepted).toEqual([]);
  });

  it.each([
    ['binary message', new Uint8Array([1, 2, 3]).buffer],
    ['text that is not JSON', 'not json'],
    ['an invalid frame', JSON.stringify({ type: 'event', schemaVersion: 1, cursor: '01', event: testDelivery(1) })],
  ])('closes with 4002 on a %s', async (_label, data) => {
    const harness = streamHarness();
    const socket = await connect(harness, '0');
    socket.receiveRaw(data);
    expect(socket.closedWith).toEqual({ code: 4002, reason: 'Malformed notification stream frame' });
    expect(harness.reports.at(-1)).toBe('disconnected');
    expect(harness.delays.at(-1)).toBe(500);
  });

  it('closes with 4002 and sends no ack when the outcome names another cursor', async () => {
    const harness = streamHarness({ accept: (d) => ({ accepted: true, duplicate: false, ackCursor: `${d.cursor}0` }) });
    const socket = await connect(harness, '0');
    socket.receive(event('3'));
    await settle();
    expect(socket.closedWith?.code).toBe(4002);
    expect(socket.acks).toEqual([]);
  });

  it('acknowledges an older cursor but keeps the larger one', async () => {
    const harness = streamHarness();
    const socket = await connect(harness, '0');
    socket.receive(event('9'));
    socket.receive(event('7'));
    await settle();
    expect(socket.acks).toEqual(['9', '7']);
    socket.serverClose(1006);
    await vi.advanceTimersByTimeAsync(1000);
    const next = harness.socket();
    expect(next).not.toBe(socket);
    next.open();
    next.hello('12');
    await settle();
    expect(next.resumes).toEqual(['9']);
  });

  it('acknowledges a duplicate like any other event', async () => {
    const harness = streamHarness({ accept: (d) => ({ accepted: false, duplicate: true, ackCursor: d.cursor }) });
    const socket = await connect(harness, '0');
    socket.receive(event('5'));
    await settle();
    expect(socket.acks).toEqual(['5']);
  });

  it('hands a live event over as online-only with the client cursor and never acknowledges it', async () => {
    const harness = streamHarness({ initialCursor: '30' });
    const socket = await connect(harness, '30');
    socket.receive({ type: 'live-event', schemaVersion: 1, event: testDelivery(77) });
    await settle();
    expect(harness.accepted).toEqual([
      { organizationId: 'acme.example', cursor: '30', event: testDelivery(77), presentation: 'live', delivery: 'online-only' },
    ]);
    expect(socket.acks).toEqual([]);
  });

  it('passes alert-read and removal ids on and acknowledges their cursors', async () => {
    const onAlertRead = vi.fn();
    const onNotificationsRemoved = vi.fn();
    const harness = streamHarness({ onAlertRead, onNotificationsRemoved });
    const socket = await connect(harness, '0');
    socket.receive({ type: 'alert-read', schemaVersion: 1, cursor: '4', alertIds: [testUuid(1)] });
    socket.receive({ type: 'notifications-removed', schemaVersion: 1, cursor: '5', eventIds: [testUuid(2), testUuid(3)] });
    await settle();
    expect(onAlertRead).toHaveBeenCalledWith([testUuid(1)]);
    expect(onNotificationsRemoved).toHaveBeenCalledWith([testUuid(2), testUuid(3)]);
    expect(socket.acks).toEqual(['4', '5']);
  });

  it('handles frames one at a time, in arrival order', async () => {
    const pending: { delivery: IncomingDelivery; finish: () => void }[] = [];
    const harness = streamHarness({
      accept: (delivery) =>
        new Promise<AcceptResult>((resolve) => {
          pending.push({ delivery, finish: () => resolve({ accepted: true, duplicate: false, ackCursor: delivery.cursor }) });
        }),
    });
    const socket = await connect(harness, '0');
    socket.receive(event('1'));
    socket.receive(event('2'));
    socket.receive({ type: 'pong', schemaVersion: 1, nonce: 'browser-1' });
    await settle();
    expect(pending.map((p) => p.delivery.cursor)).toEqual(['1']);
    pending[0]?.finish();
    await settle();
    expect(socket.acks).toEqual(['1']);
    expect(pending.map((p) => p.delivery.cursor)).toEqual(['1', '2']);
    pending[1]?.finish();
    await settle();
    expect(socket.acks).toEqual(['1', '2']);
  });

  it('resyncs to the hello cursor, and holds later frames until the resync has finished', async () => {
    let finishReconcile = () => {};
    const reconcile = vi.fn(() => new Promise<void>((resolve) => (finishReconcile = resolve)));
    const harness = streamHarness({ initialCursor: '100', reconcile });
    const socket = await connect(harness, '100');
    for (let cursor = 101; cursor <= 120; cursor += 1) socket.receive(event(String(cursor)));
    await settle();
    expect(socket.acks.at(-1)).toBe('120');
    socket.receive({ type: 'resync-required', schemaVersion: 1 });
    socket.receive(event('121'));
    await settle();
    expect(reconcile).toHaveBeenCalledTimes(1);
    expect(harness.accepted.at(-1)?.cursor).toBe('120');
    finishReconcile();
    await settle();
    expect(socket.resumes).toEqual(['100', '100']);
    expect(harness.accepted.at(-1)?.cursor).toBe('121');
  });

  it('skips queued frames once their socket has closed', async () => {
    let finishFirst = () => {};
    const harness = streamHarness({
      accept: (delivery) =>
        new Promise<AcceptResult>((resolve) => {
          harness.accepted.push(delivery);
          finishFirst = () => resolve({ accepted: true, duplicate: false, ackCursor: delivery.cursor });
        }),
    });
    const socket = await connect(harness, '0');
    socket.receive(event('1'));
    socket.receive(event('2'));
    await settle();
    socket.serverClose(1006);
    finishFirst();
    await settle();
    expect(harness.accepted.map((d) => d.cursor)).toEqual(['1']);
    expect(socket.acks).toEqual([]);
  });
});

describe('callback failures close the connection and the cursor stays put', () => {
  it.each([
    ['accept', event('3'), 'Notification acceptance failed'],
    ['accept of a live event', { type: 'live-event', schemaVersion: 1, event: testDelivery(3) }, 'Notification acceptance failed'],
    ['onAlertRead', { type: 'alert-read', schemaVersion: 1, cursor: '3', alertIds: [testUuid(1)] }, 'Notification alert-read handling failed'],
    ['onNotificationsRemoved', { type: 'notifications-removed', schemaVersion: 1, cursor: '3', eventIds: [testUuid(1)] }, 'Notification removal handling failed'],
    ['reconcile on resync', { type: 'resync-required', schemaVersion: 1 }, 'Notification reconciliation failed'],
  ])('%s', async (name, frame, reason) => {
    const fail = () => Promise.reject(new Error('boom'));
    const harness = streamHarness({
      initialCursor: '2',
      accept: fail,
      onAlertRead: fail,
      onNotificationsRemoved: fail,
      reconcile: fail,
    });
    const socket = await connect(harness, '2');
    socket.receive(frame);
    await settle();
    expect(socket.closedWith, name).toEqual({ code: 1011, reason });
    expect(socket.acks).toEqual([]);
    await vi.advanceTimersByTimeAsync(500);
    const next = harness.socket();
    next.open();
    next.hello('3');
    await settle();
    expect(next.resumes).toEqual(['2']);
  });

  it('closes with 1011 when onConnected or the reconcile after a jump fails', async () => {
    const viaConnected = streamHarness({ onConnected: () => Promise.reject(new Error('x')) });
    expect((await connect(viaConnected, '5')).closedWith).toEqual({ code: 1011, reason: 'Notification reconciliation failed' });
    const viaJump = streamHarness({ reconcile: () => Promise.reject(new Error('x')) });
    expect((await connect(viaJump, '5')).closedWith).toEqual({ code: 1011, reason: 'Notification reconciliation failed' });
  });

  it('a socket error closes the socket and reconnects', async () => {
    const harness = streamHarness();
    const socket = await connect(harness, '0');
    socket.onerror?.({});
    expect(socket.closedWith).toEqual({ code: undefined, reason: undefined });
    expect(harness.reports.at(-1)).toBe('disconnected');
    await vi.advanceTimersByTimeAsync(500);
    expect(harness.sockets).toHaveLength(2);
  });
});

describe('authentication', () => {
  it('on 4001 with a fatal recovery reports login-required once and still reconnects', async () => {
    const recoverAuthentication = vi.fn(() => 'fatal' as const);
    const harness = streamHarness({ recoverAuthentication });
    const socket = await connect(harness, '0');
    socket.serverClose(4001);
    await settle();
    expect(harness.reports).toEqual(['connecting', 'connected', 'connecting', 'login-required']);
    expect(harness.authFailures.count).toBe(1);
    await vi.advanceTimersByTimeAsync(500);
    expect(harness.sockets).toHaveLength(2);
    harness.socket().open();
    harness.socket().serverClose(4003);
    await settle();
    expect(recoverAuthentication).toHaveBeenCalledTimes(2);
    expect(harness.authFailures.count).toBe(1);
    // No "connecting" while login is required; the flag clears only with a hello.
    expect(harness.reports.slice(4)).toEqual([]);
    await vi.advanceTimersByTimeAsync(1000);
    harness.socket().open();
    harness.socket().hello('0');
    await settle();
    expect(harness.reports.at(-1)).toBe('connected');
    harness.socket().serverClose(4001);
    await settle();
    expect(harness.authFailures.count).toBe(2);
  });

  it('on 4003 with a retry reconnects as a plain disconnect', async () => {
    const harness = streamHarness({ recoverAuthentication: () => 'retry' });
    const socket = await connect(harness, '0');
    socket.serverClose(4003);
    await settle();
    expect(harness.reports.slice(2)).toEqual(['connecting', 'disconnected']);
    expect(harness.authFailures.count).toBe(0);
  });

  it('asks for the token again after a retry and opens the socket with it', async () => {
    const tokens = [null, 'second-token'];
    const harness = streamHarness({ getAccessToken: () => tokens.shift(), recoverAuthentication: () => 'retry' });
    await harness.client.start();
    expect(harness.socket().protocols[1]).toBe('qiro.token.second-token');
  });

  it('enters login-required without a token and keeps trying on the backoff', async () => {
    const getAccessToken = vi.fn(() => null);
    const harness = streamHarness({ getAccessToken, recoverAuthentication: () => 'fatal' });
    await harness.client.start();
    expect(harness.sockets).toHaveLength(0);
    expect(harness.reports).toEqual(['connecting', 'login-required']);
    expect(harness.authFailures.count).toBe(1);
    await vi.advanceTimersByTimeAsync(500);
    expect(getAccessToken).toHaveBeenCalledTimes(2);
    expect(harness.reports).toEqual(['connecting', 'login-required']);
    expect(harness.authFailures.count).toBe(1);
  });

  it('counts a throwing recovery as retry', async () => {
    const tokens = [undefined, 'later'];
    const harness = streamHarness({
      getAccessToken: () => tokens.shift(),
      recoverAuthentication: () => {
        throw new Error('x');
      },
    });
    await harness.client.start();
    expect(harness.socket().protocols[1]).toBe('qiro.token.later');
  });
});

describe('reconnect backoff', () => {
  it('draws 999, 1998, 3996, 7992, 15984, 29970, 29970 ms for random 0.999, and starts again after hello', async () => {
    const harness = streamHarness({ random: () => 0.999 });
    await harness.client.start();
    const expected = [999, 1998, 3996, 7992, 15984, 29970, 29970];
    for (const delay of expected) {
      harness.socket().serverClose(1006);
      expect(harness.delays.at(-1)).toBe(delay);
      const before = harness.sockets.length;
      await vi.advanceTimersByTimeAsync(delay - 1);
      expect(harness.sockets).toHaveLength(before);
      await vi.advanceTimersByTimeAsync(1);
      expect(harness.sockets).toHaveLength(before + 1);
    }
    // A hello alone is no progress: a service that fails every connection right after its hello
    // keeps the client at the longest delay.
    harness.socket().open();
    harness.socket().hello('0');
    await settle();
    harness.socket().serverClose(1006);
    expect(harness.delays.at(-1)).toBe(29970);
  });

  it('starts the backoff again after an acknowledged frame or a connection that stayed up', async () => {
    const harness = streamHarness({ random: () => 0.999 });
    await harness.client.start();
    for (const delay of [999, 1998, 3996]) {
      harness.socket().serverClose(1006);
      expect(harness.delays.at(-1)).toBe(delay);
      await vi.advanceTimersByTimeAsync(delay);
    }
    const acked = harness.socket();
    acked.open();
    acked.hello('0');
    acked.receive(event('1'));
    await settle();
    acked.serverClose(1006);
    expect(harness.delays.at(-1)).toBe(999);
    await vi.advanceTimersByTimeAsync(999);
    harness.socket().serverClose(1006);
    expect(harness.delays.at(-1)).toBe(1998);
    await vi.advanceTimersByTimeAsync(1998);

    const idle = harness.socket();
    idle.open();
    idle.hello('1');
    await settle();
    await vi.advanceTimersByTimeAsync(STABLE_CONNECTION_MS);
    idle.serverClose(1006);
    expect(harness.delays.at(-1)).toBe(999);
  });

  it('never opens a socket for an untrusted origin, reporting disconnected and retrying', async () => {
    const harness = streamHarness({ apiOrigin: 'ftp://files.acme.example', random: () => 0 });
    await harness.client.start();
    for (let retry = 0; retry < 2; retry += 1) {
      await vi.advanceTimersByTimeAsync(1);
      await settle();
    }
    expect(harness.sockets).toHaveLength(0);
    const cycles = harness.delays.length;
    expect(cycles).toBeGreaterThanOrEqual(3);
    expect(harness.reports).toEqual(Array.from({ length: cycles }, () => ['connecting', 'disconnected']).flat());
  });

  it('treats a throwing token source as a failed attempt', async () => {
    const harness = streamHarness({
      getAccessToken: () => {
        throw new Error('storage gone');
      },
    });
    await harness.client.start();
    expect(harness.reports).toEqual(['connecting', 'disconnected']);
    expect(harness.delays).toEqual([500]);
  });

  it('closes a socket without hello after the handshake time-out and reconnects', async () => {
    const harness = streamHarness({ connectionTimeoutMs: 15000 });
    await harness.client.start();
    const socket = harness.socket();
    socket.open();
    await vi.advanceTimersByTimeAsync(14999);
    expect(socket.closedWith).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(socket.closedWith).toEqual({ code: 1000, reason: 'Notification stream handshake timed out' });
    expect(harness.reports.at(-1)).toBe('disconnected');
    await vi.advanceTimersByTimeAsync(500);
    expect(harness.sockets).toHaveLength(2);
  });

  it('keeps the handshake timer off once hello arrived', async () => {
    const harness = streamHarness({ connectionTimeoutMs: 15000 });
    const socket = await connect(harness, '0');
    await vi.advanceTimersByTimeAsync(60000);
    expect(socket.closedWith).toBeNull();
  });
});

describe('heartbeat', () => {
  it('pings every 30 s after hello, counting on across reconnects', async () => {
    const harness = streamHarness({ heartbeatIntervalMs: undefined });
    const socket = await connect(harness, '0');
    const pings = (s: FakeSocket) => s.sent.flatMap((frame) => (frame.type === 'ping' ? [frame.nonce] : []));
    await vi.advanceTimersByTimeAsync(29999);
    expect(pings(socket)).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(pings(socket)).toEqual(['browser-1']);
    await vi.advanceTimersByTimeAsync(30000);
    expect(pings(socket)).toEqual(['browser-1', 'browser-2']);
    socket.serverClose(1006);
    await vi.advanceTimersByTimeAsync(60000);
    expect(pings(socket)).toEqual(['browser-1', 'browser-2']);
    const next = harness.socket();
    next.open();
    next.hello('0');
    await vi.advanceTimersByTimeAsync(30000);
    expect(pings(next)).toEqual(['browser-3']);
  });

  it('sends no ping with the heartbeat switched off', async () => {
    const harness = streamHarness({ heartbeatIntervalMs: null });
    const socket = await connect(harness, '0');
    await vi.advanceTimersByTimeAsync(120000);
    expect(socket.sent.filter((frame) => frame.type === 'ping')).toEqual([]);
  });
});

describe('start and stop', () => {
  it('two starts open one socket', async () => {
    const harness = streamHarness();
    await Promise.all([harness.client.start(), harness.client.start()]);
    expect(harness.sockets).toHaveLength(1);
  });

  it('stop while the token is pending leaves no socket behind', async () => {
    let giveToken: (token: string) => void = () => {};
    const harness = streamHarness({ getAccessToken: () => new Promise<string>((resolve) => (giveToken = resolve)) });
    const started = harness.client.start();
    await settle();
    harness.client.stop();
    giveToken('late');
    await started;
    await vi.advanceTimersByTimeAsync(60000);
    expect(harness.sockets).toHaveLength(0);
    expect(harness.reports).toEqual(['connecting', 'disconnected']);
  });

  it('stop closes with 1000, reports disconnected, and a later start resumes from the cursor', async () => {
    const harness = streamHarness({ heartbeatIntervalMs: undefined });
    const socket = await connect(harness, '0');
    socket.receive(event('8'));
    await settle();
    harness.client.stop();
    harness.client.stop();
    expect(socket.closedWith).toEqual({ code: 1000, reason: 'Notification stream stopped' });
    expect(socket.onmessage).toBeNull();
    expect(harness.reports.at(-1)).toBe('disconnected');
    expect(harness.reports.filter((r) => r === 'disconnected')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(120000);
    expect(harness.sockets).toHaveLength(1);
    expect(socket.sent.filter((frame) => frame.type === 'ping')).toEqual([]);

    await harness.client.start();
    const next = harness.socket();
    next.open();
    next.hello('20');
    await settle();
    expect(next.resumes).toEqual(['8']);
  });

  it('ignores frames of a socket that is no longer current', async () => {
    const harness = streamHarness();
    const socket = await connect(harness, '0');
    const handler = socket.onmessage;
    socket.serverClose(1006);
    handler?.({ data: JSON.stringify(event('1')) });
    await settle();
    expect(harness.accepted).toEqual([]);
  });
});
