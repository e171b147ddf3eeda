import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { WebSocket } from 'ws';
import { testDelivery, testUuid } from '../../web/app/contracts/notifications/notification-fixtures';
import { NotificationStream } from './notification-stream.ts';
import { startTestService, type TestService } from './server.ts';

let service: TestService;
let stream: NotificationStream;
let PERSON: string;
beforeEach(async () => {
  service = await startTestService();
  stream = service.notifications;
  PERSON = service.users[0]!.id;
});
afterEach(() => service.close());

const signIn = () => service.sessions.open(PERSON).accessToken;
const streamUrl = (channel = 'desktop-stream') => `${service.origin.replace('http', 'ws')}/v1/notifications/ws?channel=${channel}`;

// A raw client that collects every frame and the close.
function connect(protocols: string[], channel?: string) {
  const socket = new WebSocket(streamUrl(channel), protocols);
  const frames: { type: string; [key: string]: unknown }[] = [];
  const closed = new Promise<{ code: number; reason: string }>((resolve) => {
    socket.on('close', (code, reason) => resolve({ code, reason: reason.toString() }));
  });
  const errored = new Promise<Error>((resolve) => socket.on('error', resolve));
  socket.on('message', (data) => frames.push(JSON.parse(data.toString())));
  const next = async (count: number) => {
    const deadline = Date.now() + 5000;
    while (frames.length < count && Date.now() < deadline) await new Promise((r) => setTimeout(r, 5));
    return frames.slice(0, count);
  };
  const send = (frame: object) => socket.send(JSON.stringify(frame));
  return { socket, frames, closed, errored, next, send };
}

const tokenProtocols = (token: string) => ['qiro.notifications.v1', `qiro.token.${token}`];

describe('handshake', () => {
  it('refuses the upgrade without the stream subprotocol or with an unknown channel', async () => {
    const token = signIn();
    for (const client of [connect([`qiro.token.${token}`]), connect(tokenProtocols(token), 'sideways')]) {
      expect((await client.errored).message).toContain('400');
    }
  });

  it('selects the stream subprotocol, never the token', async () => {
    const client = connect(tokenProtocols(signIn()));
    await client.next(1);
    expect(client.socket.protocol).toBe('qiro.notifications.v1');
    client.socket.close();
  });

  it.each([
    ['an unknown token', () => 'made-up', 4003],
    ['a revoked token', () => {
      const token = signIn();
      service.sessions.revokeByAccessToken(token);
      return token;
    }, 4003],
    ['an expired token', () => {
      const token = signIn();
      service.sessions.expireAccessToken(token);
      return token;
    }, 4001],
  ])('closes on %s with %i', async (_label, token, code) => {
    const client = connect(tokenProtocols(token()));
    expect((await client.closed).code).toBe(code);
    expect(client.frames).toEqual([]);
  });

  it('closes a connection without a token with 4003', async () => {
    expect((await connect(['qiro.notifications.v1']).closed).code).toBe(4003);
  });
});

describe('frames', () => {
  it('greets with the current and oldest cursors, replays after resume and records acks', async () => {
    stream.pushEvent(PERSON, testDelivery(1));
    stream.pushEvent(PERSON, testDelivery(2));
    stream.pushAlertRead(PERSON, [testUuid(50)]);
    const client = connect(tokenProtocols(signIn()));
    expect(await client.next(1)).toEqual([{ type: 'hello', schemaVersion: 1, currentCursor: '3', oldestRetainedCursor: '1' }]);
    client.send({ type: 'resume', schemaVersion: 1, cursor: '1' });
    const replayed = await client.next(3);
    expect(replayed.slice(1)).toEqual([
      { type: 'event', schemaVersion: 1, cursor: '2', event: testDelivery(2) },
      { type: 'alert-read', schemaVersion: 1, cursor: '3', alertIds: [testUuid(50)] },
    ]);
    stream.pushNotificationsRemoved(PERSON, [testUuid(2)]);
    stream.pushLiveEvent(PERSON, testDelivery(9));
    expect((await client.next(5)).slice(3)).toEqual([
      { type: 'notifications-removed', schemaVersion: 1, cursor: '4', eventIds: [testUuid(2)] },
      { type: 'live-event', schemaVersion: 1, event: testDelivery(9) },
    ]);
    client.send({ type: 'ack', schemaVersion: 1, cursor: '2' });
    client.send({ type: 'ack', schemaVersion: 1, cursor: '3' });
    client.send({ type: 'ping', schemaVersion: 1, nonce: 'browser-1' });
    expect((await client.next(6))[5]).toEqual({ type: 'pong', schemaVersion: 1, nonce: 'browser-1' });
    expect(stream.acks(PERSON)).toEqual(['2', '3']);
    expect(stream.resumes(PERSON)).toEqual(['1']);
    client.socket.close();
  });

  it('sends nothing past hello before resume, and keeps people apart', async () => {
    const client = connect(tokenProtocols(signIn()));
    await client.next(1);
    stream.pushEvent(PERSON, testDelivery(1));
    stream.pushEvent('person-2', testDelivery(2));
    await new Promise((r) => setTimeout(r, 50));
    expect(client.frames.map((f) => f.type)).toEqual(['hello']);
    client.send({ type: 'resume', schemaVersion: 1, cursor: '0' });
    expect((await client.next(2))[1]).toMatchObject({ type: 'event', cursor: '1', event: { eventId: testUuid(1) } });
    await new Promise((r) => setTimeout(r, 50));
    expect(client.frames).toHaveLength(2);
    client.socket.close();
  });

  it('asks a resumed client to resync', async () => {
    const client = connect(tokenProtocols(signIn()));
    await client.next(1);
    client.send({ type: 'resume', schemaVersion: 1, cursor: '0' });
    await new Promise((r) => setTimeout(r, 20));
    stream.requireResync(PERSON);
    expect((await client.next(2))[1]).toEqual({ type: 'resync-required', schemaVersion: 1 });
    client.socket.close();
  });

  it('closes with 4002 on a frame it cannot read', async () => {
    const client = connect(tokenProtocols(signIn()));
    await client.next(1);
    client.send({ type: 'ack', schemaVersion: 1, cursor: '01' });
    expect((await client.closed).code).toBe(4002);
  });
});

describe('summary', () => {
  it('counts unread alerts of the bearer and refuses without a valid token', async () => {
    stream.pushEvent(PERSON, testDelivery(1, { alertId: testUuid(41) }));
    stream.pushEvent(PERSON, testDelivery(2, { alertId: testUuid(42) }));
    stream.pushEvent(PERSON, testDelivery(3, { alertId: testUuid(43) }));
    stream.pushEvent(PERSON, testDelivery(4));
    stream.pushAlertRead(PERSON, [testUuid(41)]);
    stream.pushNotificationsRemoved(PERSON, [testUuid(3)]);
    const token = signIn();
    const answer = await fetch(`${service.origin}/v1/notifications/me/summary`, { headers: { Authorization: `Bearer ${token}` } });
    expect(answer.status).toBe(200);
    expect(await answer.json()).toEqual({ unreadAlerts: 1 });
    for (const headers of [{}, { Authorization: 'Bearer nope' }, { Authorization: token }] as Record<string, string>[]) {
      const refused = await fetch(`${service.origin}/v1/notifications/me/summary`, { headers });
      expect(refused.status).toBe(401);
      expect(refused.headers.get('content-type')).toBe('application/problem+json');
    }
  });
});

describe('restart', () => {
  it('keeps the sign-ins and logs handed to the next service on the same port', async () => {
    stream.pushEvent(PERSON, testDelivery(1));
    const port = new URL(service.origin).port;
    const token = signIn();
    const client = connect(tokenProtocols(token));
    await client.next(1);
    await service.close();
    expect((await client.closed).code).toBe(1006);
    service = await startTestService({ port: Number(port), users: service.users, sessions: service.sessions, notifications: stream });
    const again = connect(tokenProtocols(token));
    expect((await again.next(1))[0]).toMatchObject({ type: 'hello', currentCursor: '1' });
    again.socket.close();
  });
});
