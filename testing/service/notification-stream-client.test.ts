// The page's stream client against the test service's stream over loopback.
import { afterEach, expect, test } from 'vitest';
import { WebSocket } from 'ws';
import type { ConnectionValue } from '../../web/app/contracts/notifications/window-messages';
import { testDelivery } from '../../web/app/contracts/notifications/notification-fixtures';
import type { IncomingDelivery } from '../../web/notifications/stream/incoming-delivery';
import { NotificationStreamClient, type NotificationStreamClientOptions } from '../../web/notifications/stream/notification-stream-client';
import type { StreamSocket } from '../../web/notifications/stream/stream-socket';
import { startTestService, type TestService } from './server.ts';

const services: TestService[] = [];
const clients: NotificationStreamClient[] = [];
afterEach(async () => {
  clients.splice(0).forEach((client) => client.stop());
  await Promise.all(services.splice(0).map((service) => service.close()));
});

async function start(options: Parameters<typeof startTestService>[0] = {}) {
  const service = await startTestService(options);
  services.push(service);
  return service;
}

function streamClient(origin: string, token: string, overrides: Partial<NotificationStreamClientOptions> = {}) {
  const accepted: IncomingDelivery[] = [];
  const reports: ConnectionValue[] = [];
  const reconnectDelays: number[] = [];
  const client = new NotificationStreamClient({
    organizationId: 'demo.qiro.test',
    apiOrigin: origin,
    channel: 'desktop-stream',
    getAccessToken: () => token,
    onAuthenticationFailure: () => {},
    onConnectionChange: (value) => reports.push(value),
    accept: (delivery) => {
      accepted.push(delivery);
      return { accepted: true, duplicate: false, ackCursor: delivery.cursor };
    },
    reconcile: () => {},
    // Without heartbeat and handshake timers, every delay the client asks for is a reconnect.
    heartbeatIntervalMs: null,
    createWebSocket: (url, protocols) => new WebSocket(url, protocols) as unknown as StreamSocket,
    scheduler: {
      setTimeout: (callback, ms) => {
        reconnectDelays.push(ms);
        return setTimeout(callback, ms);
      },
      clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    },
    random: () => 0.5,
    ...overrides,
  });
  clients.push(client);
  return { client, accepted, reports, reconnectDelays };
}

const eventIdsOf = (accepted: IncomingDelivery[]) => accepted.map((delivery) => delivery.event.eventId);
const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => from + i);

test('through a service restart no delivery is lost and none is handed over twice', async () => {
  let service = await start();
  const stream = service.notifications;
  const port = Number(new URL(service.origin).port);
  const PERSON = service.users[0]!.id;
  const token = service.sessions.open(PERSON).accessToken;
  // History from before the first connection is reconciled, not replayed.
  for (const n of range(1, 3)) stream.pushEvent(PERSON, testDelivery(n));
  const summaries: unknown[] = [];
  const { client, accepted, reports, reconnectDelays } = streamClient(service.origin, token, {
    reconcile: async () => {
      const answer = await fetch(`${service.origin}/v1/notifications/me/summary`, { headers: { Authorization: `Bearer ${token}` } });
      summaries.push(await answer.json());
    },
  });
  await client.start();
  await expect.poll(() => summaries).toEqual([{ unreadAlerts: 0 }]);
  expect(stream.resumes(PERSON)).toEqual(['3']);

  for (const n of range(4, 20)) stream.pushEvent(PERSON, testDelivery(n));
  await expect.poll(() => stream.acks(PERSON)).toContain('20');

  await services.pop()?.close();
  for (const n of range(21, 30)) stream.pushEvent(PERSON, testDelivery(n));
  service = await start({ port, users: service.users, sessions: service.sessions, notifications: stream });
  await expect.poll(() => stream.acks(PERSON)).toContain('30');

  for (const n of range(31, 40)) stream.pushEvent(PERSON, testDelivery(n));
  await expect.poll(() => stream.acks(PERSON)).toContain('40');

  expect(eventIdsOf(accepted)).toEqual(range(4, 40).map((n) => testDelivery(n).eventId));
  expect(stream.acks(PERSON)).toEqual(range(4, 40).map(String));
  expect(stream.resumes(PERSON)).toEqual(['3', '20']);
  // What the service logged while the client was away is handed over silently.
  expect(accepted.filter((d) => d.presentation === 'silent').map((d) => d.cursor)).toEqual(range(21, 30).map(String));
  // The backoff count started again at the hello, so the first draw is half of one second.
  expect(reconnectDelays[0]).toBe(500);
  expect(reports.filter((r) => r === 'connected')).toHaveLength(2);
  expect(summaries).toHaveLength(1);
});

test('sockets dropped in the middle of a burst lose nothing and repeat nothing', async () => {
  const service = await start();
  const stream = service.notifications;
  const PERSON = service.users[0]!.id;
  const { client, accepted } = streamClient(service.origin, service.sessions.open(PERSON).accessToken, { random: () => 0.05 });
  await client.start();
  await expect.poll(() => stream.resumes(PERSON)).toHaveLength(1);
  for (const n of range(1, 300)) {
    stream.pushEvent(PERSON, testDelivery(n));
    if (n % 60 === 0) {
      stream.dropConnections(PERSON);
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
  }
  await expect.poll(() => stream.acks(PERSON)).toContain('300');
  expect(stream.resumes(PERSON).length).toBeGreaterThan(1);
  expect(eventIdsOf(accepted)).toEqual(range(1, 300).map((n) => testDelivery(n).eventId));
});

test('a refused token is re-authenticated, and a fatal answer reports login-required', async () => {
  const service = await start();
  const tokens = ['refused-token', service.sessions.open(service.users[0]!.id).accessToken];
  const recoveries: string[] = [];
  let failures = 0;
  const { client, reports } = streamClient(service.origin, '', {
    getAccessToken: () => tokens[0],
    recoverAuthentication: () => {
      recoveries.push(tokens.shift() ?? '');
      return 'retry';
    },
    onAuthenticationFailure: () => {
      failures += 1;
    },
  });
  await client.start();
  await expect.poll(() => reports.at(-1)).toBe('connected');
  expect(recoveries).toEqual(['refused-token']);
  expect(reports).toEqual(['connecting', 'connecting', 'disconnected', 'connecting', 'connected']);
  expect(failures).toBe(0);

  const fatal = streamClient(service.origin, 'expired', { recoverAuthentication: () => 'fatal', onAuthenticationFailure: () => (failures += 1) });
  await fatal.client.start();
  await expect.poll(() => fatal.reports.at(-1)).toBe('login-required');
  expect(failures).toBe(1);
});

test('an expired token is refreshed through the service and the stream comes back with the new one', async () => {
  const service = await start();
  let session = service.sessions.open(service.users[0]!.id);
  const refreshed: string[] = [];
  const { client, reports } = streamClient(service.origin, '', {
    getAccessToken: () => session.accessToken,
    recoverAuthentication: async () => {
      const answer = await fetch(`${service.origin}/v1/auth/refresh`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ refreshToken: session.refreshToken }),
      });
      if (!answer.ok) return 'fatal';
      session = (await answer.json()) as typeof session;
      refreshed.push(session.accessToken);
      return 'retry';
    },
  });
  await client.start();
  await expect.poll(() => reports.at(-1)).toBe('connected');
  // The service closes the open stream itself when its token expires.
  service.sessions.expireAccessToken(session.accessToken);
  await expect.poll(() => reports.filter((r) => r === 'connected')).toHaveLength(2);
  expect(refreshed).toHaveLength(1);
  expect(reports).toEqual(['connecting', 'connected', 'connecting', 'disconnected', 'connecting', 'connected']);
});
