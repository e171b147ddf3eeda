// The page's stream client against a test service that is killed outright (SIGKILL) and started
// again during a burst: the service runs as a child process whose notification log is journaled,
// so a kill loses connections but no logged frame.
import { fork, type ChildProcess } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterEach, expect, test, vi } from 'vitest';
import { WebSocket } from 'ws';
import { testDelivery } from '../../web/app/contracts/notifications/notification-fixtures';
import type { NotificationDelivery } from '../../web/app/contracts/notifications/deliveries';
import type { IncomingDelivery } from '../../web/notifications/stream/incoming-delivery';
import { NotificationStreamClient } from '../../web/notifications/stream/notification-stream-client';
import type { StreamSocket } from '../../web/notifications/stream/stream-socket';
import type { JournaledServiceCommand, JournaledServiceReport } from './journaled-service.ts';

const SERVICE_SCRIPT = resolve(import.meta.dirname, 'journaled-service.ts');
const START_LIMIT_MS = 60_000;
// The journal is kept per person: every start signs in the same one.
const PERSON = '0195f3a0-0000-7000-8000-000000000001';

interface ChildService {
  ready: Extract<JournaledServiceReport, { type: 'ready' }>;
  push(command: JournaledServiceCommand): Promise<string[]>;
  kill(): Promise<void>;
}

const children: ChildProcess[] = [];
const cleanups: (() => unknown)[] = [];
afterEach(async () => {
  for (const child of children.splice(0)) if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
  for (const cleanup of cleanups.splice(0)) await cleanup();
});

function startService(journal: string, port: number): Promise<ChildService> {
  const child = fork(SERVICE_SCRIPT, [], {
    execArgv: ['--import', 'tsx'],
    env: { ...process.env, QIRO_STREAM_JOURNAL: journal, QIRO_STREAM_PORT: String(port), QIRO_STREAM_PERSON: PERSON },
    stdio: ['ignore', 'inherit', 'inherit', 'ipc'],
  });
  children.push(child);
  const exited = new Promise<void>((done) => child.once('exit', () => done()));
  const reports: JournaledServiceReport[] = [];
  const waiting: ((report: JournaledServiceReport) => void)[] = [];
  child.on('message', (report: JournaledServiceReport) => {
    const next = waiting.shift();
    if (next) next(report);
    else reports.push(report);
  });
  const nextReport = () =>
    new Promise<JournaledServiceReport>((done, fail) => {
      const queued = reports.shift();
      if (queued) return done(queued);
      const timer = setTimeout(() => fail(new Error('the test service did not answer')), START_LIMIT_MS);
      waiting.push((report) => {
        clearTimeout(timer);
        done(report);
      });
    });
  return nextReport().then((ready) => {
    if (ready.type !== 'ready') throw new Error(`unexpected report ${ready.type}`);
    return {
      ready,
      push: async (command) => {
        child.send(command);
        const answer = await nextReport();
        if (answer.type !== 'pushed') throw new Error(`unexpected report ${answer.type}`);
        return answer.cursors;
      },
      kill: async () => {
        child.kill('SIGKILL');
        await exited;
      },
    };
  });
}

// Holds the client's reconnects while closed, so a test decides when it comes back.
class ReconnectGate {
  #open: Promise<void> = Promise.resolve();
  #release: () => void = () => {};

  close(): void {
    this.#open = new Promise((done) => (this.#release = done));
  }

  open(): void {
    this.#release();
  }

  wait(): Promise<void> {
    return this.#open;
  }
}

const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => from + i);

test('killed and restarted during a burst of 1,200 events, the client delivers every readable event once, in order', async () => {
  const EVENTS = 1200;
  const UNREADABLE_AFTER = 600;
  const KILLS_AFTER = new Set([450, 800, 1100]);
  const folder = await mkdtemp(join(tmpdir(), 'qiro-stream-journal-'));
  cleanups.push(() => rm(folder, { recursive: true, force: true }));
  const journal = join(folder, 'notifications.jsonl');

  let service = await startService(journal, 0);
  const origin = service.ready.origin;
  const port = Number(new URL(origin).port);
  let token = service.ready.accessToken;
  const restart = async () => {
    await service.kill();
    service = await startService(journal, port);
    // Sign-ins do not outlive the process; the client asks for its token before every attempt.
    token = service.ready.accessToken;
  };

  const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  cleanups.push(() => warn.mockRestore());
  const gate = new ReconnectGate();
  const accepted: IncomingDelivery[] = [];
  let connected = 0;
  const client = new NotificationStreamClient({
    organizationId: 'demo.qiro.test',
    apiOrigin: origin,
    channel: 'desktop-stream',
    getAccessToken: () => token,
    onAuthenticationFailure: () => {},
    onConnectionChange: (value) => {
      if (value === 'connected') connected += 1;
    },
    accept: (delivery) => {
      accepted.push(delivery);
      return { accepted: true, duplicate: false, ackCursor: delivery.cursor };
    },
    reconcile: () => {},
    heartbeatIntervalMs: null,
    createWebSocket: (url, protocols) => new WebSocket(url, protocols) as unknown as StreamSocket,
    scheduler: {
      setTimeout: (callback, ms) => setTimeout(() => void gate.wait().then(callback), ms),
      clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    },
    random: () => 0.1,
  });
  cleanups.push(() => client.stop());
  await client.start();
  await vi.waitFor(() => expect(connected).toBe(1), { timeout: 20_000 });

  // Killed before the client acknowledged anything; what is logged while it is away (at cursor
  // "0" still) is replayed when it comes back.
  gate.close();
  await restart();
  const deliveries = (from: number, to: number): NotificationDelivery[] => range(from, to).map((n) => testDelivery(n));
  await service.push({ type: 'push', deliveries: deliveries(1, 100) });
  gate.open();
  await vi.waitFor(() => expect(accepted).toHaveLength(100), { timeout: 30_000 });

  for (let next = 101; next <= EVENTS; next += 50) {
    const last = Math.min(next + 49, EVENTS);
    await service.push({ type: 'push', deliveries: deliveries(next, last) });
    if (last === UNREADABLE_AFTER) {
      await service.push({ type: 'push-unreadable', frameType: 'event', fields: { event: { ...testDelivery(0), kind: 'poll.vote.cast' } } });
    }
    if (KILLS_AFTER.has(last)) {
      // Killed while the client is still taking in the last batch.
      await vi.waitFor(() => expect(accepted.length).toBeGreaterThan(last - 50), { timeout: 30_000, interval: 5 });
      await restart();
    }
  }
  await vi.waitFor(() => expect(accepted.length).toBeGreaterThanOrEqual(EVENTS), { timeout: 60_000, interval: 50 });

  expect(accepted.map((delivery) => delivery.event.eventId)).toEqual(range(1, EVENTS).map((n) => testDelivery(n).eventId));
  expect(connected).toBeGreaterThanOrEqual(5);
  // The unreadable frame was stepped past once (it was acknowledged before any later kill).
  expect(warn.mock.calls.filter(([line]) => String(line).includes('cannot read'))).toHaveLength(1);
}, 240_000);
