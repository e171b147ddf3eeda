// The notification stream of the local test service (/v1/notifications/ws): a per-person log of
// cursored frames, replayed after the client's resume, with acknowledgements recorded. Tests push
// frames, drop sockets and restart the service around one instance, whose log outlives the server;
// with a journal file the log also outlives the process (a service killed and started again).
import { appendFileSync, existsSync, readFileSync } from 'node:fs';
import type { IncomingMessage } from 'node:http';
import type { Duplex } from 'node:stream';
import { WebSocket, WebSocketServer } from 'ws';
import type { NotificationDelivery } from '../../web/app/contracts/notifications/deliveries';
import {
  notificationClientFrameSchema,
  notificationServerFrameSchema,
  type NotificationServerFrame,
} from '../../web/app/contracts/notifications/frames';
import { json } from './replies.ts';
import type { ServiceArea } from './routing.ts';
import { closeAtExpiry, closeForToken, endedWithSession, sessionTokenCheck, type AuthenticateToken, type SocketSessionState, type TokenCheck } from './socket-sessions.ts';

export const NOTIFICATION_STREAM_PATH = '/v1/notifications/ws';
const STREAM_PROTOCOL = 'qiro.notifications.v1';
const TOKEN_PREFIX = 'qiro.token.';
const CHANNELS = new Set(['desktop-stream', 'browser-stream']);

export const CLOSE_MALFORMED = 4002;

type LoggedFrame = Extract<NotificationServerFrame, { type: 'event' | 'alert-read' | 'notifications-removed' }>;

// One place in a person's log: its text as sent, the frame when this service can read it, and
// the stream channels it goes to (every channel when not given).
interface LogEntry {
  cursor: string;
  text: string;
  frame: LoggedFrame | null;
  channels?: string[];
}

interface JournalLine {
  personId: string;
  cursor: string;
  text: string;
  channels?: string[];
}

export interface NotificationStreamOptions {
  // Every logged frame is appended here before it is sent, and the log is read back at start.
  journalPath?: string;
}

interface PersonLog {
  frames: LogEntry[];
  current: bigint;
  acks: string[];
  resumes: string[];
}

interface StreamConnection {
  personId: string;
  channel: string;
  socket: WebSocket;
  // Cursor of the client's last resume; nothing is sent past hello until it arrives.
  resumedFrom: bigint | null;
  session: () => SocketSessionState;
}

export class NotificationStream {
  readonly #wss = new WebSocketServer({ noServer: true, handleProtocols: (protocols) => (protocols.has(STREAM_PROTOCOL) ? STREAM_PROTOCOL : false) });
  readonly #people = new Map<string, PersonLog>();
  readonly #connections = new Set<StreamConnection>();
  readonly #journalPath: string | undefined;

  constructor(options: NotificationStreamOptions = {}) {
    this.#journalPath = options.journalPath;
    if (this.#journalPath && existsSync(this.#journalPath)) this.#readJournal(this.#journalPath);
  }

  // --- test seam: frames and sockets ----------------------------------------------------------

  // `channels` names the stream channels the person's settings send this event to.
  pushEvent(personId: string, event: NotificationDelivery, channels?: readonly string[]): string {
    return this.#append(personId, (cursor) => ({ type: 'event', schemaVersion: 1, cursor, event }), channels);
  }

  pushAlertRead(personId: string, alertIds: string[]): string {
    return this.#append(personId, (cursor) => ({ type: 'alert-read', schemaVersion: 1, cursor, alertIds }));
  }

  pushNotificationsRemoved(personId: string, eventIds: string[]): string {
    return this.#append(personId, (cursor) => ({ type: 'notifications-removed', schemaVersion: 1, cursor, eventIds }));
  }

  // Logs a frame that this service's own contracts cannot read (a newer service's kind, say):
  // `fields` are sent with the type, schema version and cursor.
  pushUnreadable(personId: string, type: string, fields: Record<string, unknown>): string {
    return this.#appendText(personId, (cursor) => ({ text: JSON.stringify({ type, schemaVersion: 1, cursor, ...fields }), frame: null }));
  }

  // Not logged: only clients connected and resumed right now receive it.
  pushLiveEvent(personId: string, event: NotificationDelivery): void {
    this.#broadcast(personId, { type: 'live-event', schemaVersion: 1, event });
  }

  requireResync(personId: string): void {
    this.#broadcast(personId, { type: 'resync-required', schemaVersion: 1 });
  }

  // Sends a frame as it stands, valid or not, to every connection of the person.
  sendRaw(personId: string, data: string): void {
    for (const connection of this.#of(personId)) connection.socket.send(data);
  }

  // Ends sockets without a closing handshake, as a crash or a lost network would.
  dropConnections(personId?: string): void {
    for (const connection of [...this.#connections]) {
      if (personId === undefined || connection.personId === personId) connection.socket.terminate();
    }
  }

  closeConnections(code: number, reason: string, personId?: string): void {
    for (const connection of [...this.#connections]) {
      if (personId === undefined || connection.personId === personId) connection.socket.close(code, reason);
    }
  }

  acks(personId: string): string[] {
    return [...(this.#people.get(personId)?.acks ?? [])];
  }

  resumes(personId: string): string[] {
    return [...(this.#people.get(personId)?.resumes ?? [])];
  }

  currentCursor(personId: string): string {
    return String(this.#person(personId).current);
  }

  connectionCount(personId?: string): number {
    return personId === undefined ? this.#connections.size : this.#of(personId).length;
  }

  // --- the service side ----------------------------------------------------------------------

  // Answers true when the request was for the stream (accepted or refused), false otherwise.
  handleUpgrade(request: IncomingMessage, socket: Duplex, head: Buffer, authenticate: AuthenticateToken): boolean {
    const url = new URL(request.url ?? '/', 'http://127.0.0.1');
    if (url.pathname !== NOTIFICATION_STREAM_PATH) return false;
    const protocols = (request.headers['sec-websocket-protocol'] ?? '')
      .split(',')
      .map((protocol) => protocol.trim())
      .filter(Boolean);
    const channel = url.searchParams.get('channel') ?? '';
    if (!CHANNELS.has(channel) || !protocols.includes(STREAM_PROTOCOL)) {
      socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
      return true;
    }
    const token = protocols.find((protocol) => protocol.startsWith(TOKEN_PREFIX))?.slice(TOKEN_PREFIX.length);
    this.#wss.handleUpgrade(request, socket, head, (ws) => this.#open(ws, channel, authenticate(token)));
    return true;
  }

  // Closes the sockets whose session ended or whose token expired.
  closeEnded(): void {
    for (const connection of [...this.#connections]) endedWithSession(connection.socket, connection.session);
  }

  // Ends every socket; the logs stay for the next server.
  disconnectAll(): void {
    for (const connection of [...this.#connections]) connection.socket.terminate();
    this.#connections.clear();
  }

  #open(socket: WebSocket, channel: string, check: TokenCheck): void {
    if (!check.ok) {
      closeForToken(socket, check.reason);
      return;
    }
    const connection: StreamConnection = { personId: check.personId, channel, socket, resumedFrom: null, session: check.state };
    closeAtExpiry(socket, check);
    this.#connections.add(connection);
    socket.on('close', () => this.#connections.delete(connection));
    socket.on('error', () => this.#connections.delete(connection));
    socket.on('message', (data, isBinary) => this.#receive(connection, isBinary ? null : data.toString()));
    const person = this.#person(check.personId);
    const oldest = person.frames[0]?.cursor ?? String(person.current);
    this.#send(connection, {
      type: 'hello',
      schemaVersion: 1,
      currentCursor: String(person.current),
      oldestRetainedCursor: oldest,
    });
  }

  #receive(connection: StreamConnection, text: string | null): void {
    if (endedWithSession(connection.socket, connection.session)) return;
    let json: unknown;
    try {
      json = text === null ? undefined : JSON.parse(text);
    } catch {
      json = undefined;
    }
    const parsed = notificationClientFrameSchema.safeParse(json);
    if (!parsed.success) {
      connection.socket.close(CLOSE_MALFORMED, 'Malformed notification stream frame');
      return;
    }
    const frame = parsed.data;
    const person = this.#person(connection.personId);
    switch (frame.type) {
      case 'resume': {
        person.resumes.push(frame.cursor);
        const from = BigInt(frame.cursor);
        connection.resumedFrom = from;
        for (const logged of person.frames) if (BigInt(logged.cursor) > from && reaches(logged, connection)) this.#sendText(connection, logged.text);
        return;
      }
      case 'ack':
        person.acks.push(frame.cursor);
        return;
      case 'ping':
        this.#send(connection, { type: 'pong', schemaVersion: 1, nonce: frame.nonce });
        return;
    }
  }

  #append(personId: string, make: (cursor: string) => LoggedFrame, channels?: readonly string[]): string {
    return this.#appendText(personId, (cursor) => {
      const frame = make(cursor);
      return { text: JSON.stringify(frame), frame, ...(channels ? { channels: [...channels] } : {}) };
    });
  }

  #appendText(personId: string, make: (cursor: string) => Omit<LogEntry, 'cursor'>): string {
    const person = this.#person(personId);
    const cursor = String(person.current + 1n);
    const entry: LogEntry = { cursor, ...make(cursor) };
    const { text, channels } = entry;
    if (this.#journalPath) appendFileSync(this.#journalPath, `${JSON.stringify({ personId, cursor, text, channels } satisfies JournalLine)}\n`);
    person.current += 1n;
    person.frames.push(entry);
    for (const connection of this.#of(personId)) if (connection.resumedFrom !== null && reaches(entry, connection)) this.#sendText(connection, text);
    return cursor;
  }

  #readJournal(path: string): void {
    for (const line of readFileSync(path, 'utf8').split('\n')) {
      if (!line) continue;
      const { personId, cursor, text, channels } = JSON.parse(line) as JournalLine;
      const person = this.#person(personId);
      let frame: LoggedFrame | null = null;
      try {
        const parsed = notificationServerFrameSchema.safeParse(JSON.parse(text));
        if (parsed.success && 'cursor' in parsed.data) frame = parsed.data as LoggedFrame;
      } catch {
        frame = null;
      }
      person.frames.push({ cursor, text, frame, ...(channels ? { channels } : {}) });
      person.current = BigInt(cursor);
    }
  }

  #broadcast(personId: string, frame: NotificationServerFrame): void {
    for (const connection of this.#of(personId)) if (connection.resumedFrom !== null) this.#send(connection, frame);
  }

  #send(connection: StreamConnection, frame: NotificationServerFrame): void {
    this.#sendText(connection, JSON.stringify(frame));
  }

  // Nothing reaches a socket whose session is over, even before a watcher has closed it.
  #sendText(connection: StreamConnection, text: string): void {
    if (endedWithSession(connection.socket, connection.session)) return;
    if (connection.socket.readyState === WebSocket.OPEN) connection.socket.send(text);
  }

  #of(personId: string): StreamConnection[] {
    return [...this.#connections].filter((connection) => connection.personId === personId);
  }

  #person(personId: string): PersonLog {
    let person = this.#people.get(personId);
    if (!person) {
      person = { frames: [], current: 0n, acks: [], resumes: [] };
      this.#people.set(personId, person);
    }
    return person;
  }

  // Alerts of logged events that were neither read nor withdrawn.
  unreadAlerts(personId: string): number {
    const person = this.#person(personId);
    const read = new Set<string>();
    const removed = new Set<string>();
    const frames = person.frames.flatMap((entry) => (entry.frame ? [entry.frame] : []));
    for (const frame of frames) {
      if (frame.type === 'alert-read') frame.alertIds.forEach((id) => read.add(id));
      if (frame.type === 'notifications-removed') frame.eventIds.forEach((id) => removed.add(id));
    }
    const unread = new Set<string>();
    for (const frame of frames) {
      if (frame.type !== 'event') continue;
      const alertId = frame.event.alertId;
      if (alertId !== undefined && !read.has(alertId) && !removed.has(frame.event.eventId)) unread.add(alertId);
    }
    return unread.size;
  }
}

const reaches = (entry: LogEntry, connection: StreamConnection) => !entry.channels || entry.channels.includes(connection.channel);

export const notificationsArea: ServiceArea = {
  name: 'notifications',
  routes: {
    'GET /v1/notifications/me/summary': ({ request, state }) => {
      const session = state.sessions.authenticate(request.headers.authorization);
      return json({ unreadAlerts: state.notifications.unreadAlerts(session.userId) });
    },
  },
  upgrade: (request, socket, head, state) =>
    state.notifications.handleUpgrade(request, socket, head, sessionTokenCheck(state.sessions)),
};
