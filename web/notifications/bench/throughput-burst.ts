// One burst of stored deliveries through the stream client, the engine and the IndexedDB store
// of whatever page or process runs it (the page's own engine, or fake-indexeddb in Node).
import type { NotificationDelivery } from '../../app/contracts/notifications/deliveries';
import type { SanitizedDisplayModel } from '../../app/contracts/notifications/display-models';
import { NotificationEngine } from '../engine/notification-engine';
import { DesktopNotificationStore } from '../store/desktop-notification-store';
import { NotificationStreamClient } from '../stream/notification-stream-client';
import { SOCKET_OPEN, type StreamSocket } from '../stream/stream-socket';

export const BURST_CONVERSATIONS = 100;
const ORGANIZATION = 'bench.example';

export interface BurstTimes {
  events: number;
  // From the first frame to the last acknowledgement, and to the last record marked shown.
  acknowledgedMs: number;
  markedMs: number;
  presentations: number;
  updates: number;
  leftPending: number;
}

const uuid = (n: number) => `00000000-0000-4000-8000-${n.toString(16).padStart(12, '0')}`;

function delivery(n: number, occurredAt: string): NotificationDelivery {
  const target = { type: 'chat-conversation', conversationId: uuid(1_000_000 + (n % BURST_CONVERSATIONS)) } as const;
  return {
    eventId: uuid(n),
    occurredAt,
    target,
    preview: { level: 'sender-and-preview', organizationName: 'Bench', senderName: 'Sender', excerpt: `Message ${n}` },
    actions: [{ type: 'open-target', target }],
    kind: 'chat.message.received',
  };
}

class BenchSocket implements StreamSocket {
  readyState = SOCKET_OPEN;
  onopen: StreamSocket['onopen'] = null;
  onmessage: StreamSocket['onmessage'] = null;
  onclose: StreamSocket['onclose'] = null;
  onerror: StreamSocket['onerror'] = null;
  acked = 0;
  onAck: (() => void) | null = null;

  constructor(readonly expected: number) {}

  send(data: string): void {
    if (data.includes('"ack"')) {
      this.acked += 1;
      if (this.acked === this.expected) this.onAck?.();
    }
  }

  close(): void {
    this.readyState = 3;
  }
}

// `databaseName` keeps runs in one page apart.
export async function runThroughputBurst(events: number, databaseName?: string): Promise<BurstTimes> {
  const store = new DesktopNotificationStore({ personId: 'bench-person', sessionId: 'bench-session', databaseName });
  const organizationView = store.forOrganization(ORGANIZATION);
  // Counts the records marked shown, so the end is known without querying the store.
  const marked = new Set<string>();
  let onAllMarked: (() => void) | null = null;
  const view = {
    ...organizationView,
    markDisplayed: async (organizationId: string, eventId: string, at: string) => {
      await organizationView.markDisplayed(organizationId, eventId, at);
      marked.add(eventId);
      if (marked.size === events) onAllMarked?.();
    },
  };
  let presentations = 0;
  let changes = 0;
  const engine = new NotificationEngine({
    store: view,
    presenter: {
      present: (_model: SanitizedDisplayModel) => ({ id: `toast-${++presentations}` }),
      update: () => {
        changes += 1;
      },
      dismiss: () => {},
    },
    clock: { now: () => new Date().toISOString() },
    scheduler: {
      schedule: (at, callback) => {
        const timer = setTimeout(callback, Math.max(0, Date.parse(at) - Date.now()));
        return { cancel: () => clearTimeout(timer) };
      },
    },
    device: { state: () => ({ locked: false, desktopDnd: { enabled: false, until: null }, focusedTargets: [], previewByOrganization: {} }) },
    sound: { play: () => {} },
    actions: { dispatch: () => {} },
  });

  const socket = new BenchSocket(events);
  const client = new NotificationStreamClient({
    organizationId: ORGANIZATION,
    apiOrigin: 'https://bench.example',
    channel: 'desktop-stream',
    getAccessToken: () => 'bench-token',
    onAuthenticationFailure: () => {},
    accept: (incoming) => engine.accept(incoming),
    reconcile: () => {},
    heartbeatIntervalMs: null,
    initialCursor: '0',
    createWebSocket: () => socket,
  });
  await client.start();
  socket.onmessage?.({ data: JSON.stringify({ type: 'hello', schemaVersion: 1, currentCursor: '0', oldestRetainedCursor: '0' }) });

  const occurredAt = new Date().toISOString();
  const frames = Array.from({ length: events }, (_, i) =>
    JSON.stringify({ type: 'event', schemaVersion: 1, cursor: String(i + 1), event: delivery(i + 1, occurredAt) }),
  );
  const acked = new Promise<void>((resolve) => (socket.onAck = resolve));
  const allMarked = new Promise<void>((resolve) => (onAllMarked = resolve));

  const started = performance.now();
  for (const data of frames) socket.onmessage?.({ data });
  await acked;
  const ackedAt = performance.now();
  // Acknowledged means stored; the presentation chain then shows and marks each one.
  await allMarked;
  const shownAt = performance.now();
  const left = (await view.pending()).length;

  client.stop();
  engine.dispose();
  store.close();
  return {
    events,
    acknowledgedMs: ackedAt - started,
    markedMs: shownAt - started,
    presentations,
    updates: changes,
    leftPending: left,
  };
}
