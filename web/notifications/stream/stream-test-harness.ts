// Test stand-ins for the stream client: a scriptable socket and a client wired to record what
// it reports, sends and hands over.
import { vi } from 'vitest';
import type { NotificationClientFrame } from '../../app/contracts/notifications/frames';
import type { ConnectionValue } from '../../app/contracts/notifications/window-messages';
import type { AcceptResult, IncomingDelivery } from './incoming-delivery';
import { NotificationStreamClient, type NotificationStreamClientOptions } from './notification-stream-client';
import { SOCKET_OPEN, type StreamScheduler, type StreamSocket } from './stream-socket';

export class FakeSocket implements StreamSocket {
  readyState = 0;
  onopen: StreamSocket['onopen'] = null;
  onmessage: StreamSocket['onmessage'] = null;
  onclose: StreamSocket['onclose'] = null;
  onerror: StreamSocket['onerror'] = null;
  readonly sent: NotificationClientFrame[] = [];
  closedWith: { code?: number; reason?: string } | null = null;

  constructor(
    readonly url: string,
    readonly protocols: string[],
  ) {}

  send(data: string): void {
    this.sent.push(JSON.parse(data) as NotificationClientFrame);
  }

  close(code?: number, reason?: string): void {
    this.closedWith = { code, reason };
    this.readyState = 3;
  }

  open(): void {
    this.readyState = SOCKET_OPEN;
    this.onopen?.({});
  }

  receive(frame: object): void {
    this.onmessage?.({ data: JSON.stringify(frame) });
  }

  receiveRaw(data: unknown): void {
    this.onmessage?.({ data });
  }

  serverClose(code: number): void {
    this.readyState = 3;
    this.onclose?.({ code, reason: '' });
  }

  hello(currentCursor: string): void {
    this.receive({ type: 'hello', schemaVersion: 1, currentCursor, oldestRetainedCursor: '0' });
  }

  get acks(): string[] {
    return this.sent.flatMap((frame) => (frame.type === 'ack' ? [frame.cursor] : []));
  }

  get resumes(): string[] {
    return this.sent.flatMap((frame) => (frame.type === 'resume' ? [frame.cursor] : []));
  }
}

// Lets every pending promise continuation run; the client never needs more than a few turns.
export async function settle(): Promise<void> {
  for (let i = 0; i < 1000; i += 1) await Promise.resolve();
}

export interface StreamHarness {
  client: NotificationStreamClient;
  sockets: FakeSocket[];
  reports: ConnectionValue[];
  accepted: IncomingDelivery[];
  delays: number[];
  authFailures: { count: number };
  socket(): FakeSocket;
}

// Uses vitest's fake timers through the scheduler, recording every delay asked for.
export function streamHarness(overrides: Partial<NotificationStreamClientOptions> = {}): StreamHarness {
  const sockets: FakeSocket[] = [];
  const reports: ConnectionValue[] = [];
  const accepted: IncomingDelivery[] = [];
  const delays: number[] = [];
  const authFailures = { count: 0 };
  const scheduler: StreamScheduler = {
    setTimeout(callback, ms) {
      delays.push(ms);
      return setTimeout(callback, ms);
    },
    clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  };
  const client = new NotificationStreamClient({
    organizationId: 'acme.example',
    apiOrigin: 'https://api.acme.example',
    channel: 'desktop-stream',
    getAccessToken: () => 'token-1',
    onAuthenticationFailure: () => {
      authFailures.count += 1;
    },
    onConnectionChange: (value) => reports.push(value),
    accept: (delivery): AcceptResult => {
      accepted.push(delivery);
      return { accepted: true, duplicate: false, ackCursor: delivery.cursor };
    },
    reconcile: vi.fn(),
    heartbeatIntervalMs: null,
    createWebSocket: (url, protocols) => {
      const socket = new FakeSocket(url, protocols);
      sockets.push(socket);
      return socket;
    },
    scheduler,
    random: () => 0.5,
    ...overrides,
  });
  return {
    client,
    sockets,
    reports,
    accepted,
    delays,
    authFailures,
    socket: () => {
      const last = sockets.at(-1);
      if (!last) throw new Error('no socket was opened');
      return last;
    },
  };
}
