// The chat socket of the test service (/v1/chat/ws): the token rides in the subprotocols, every
// frame either way is checked against the app's contracts, and a test may drop connections, hold
// new ones back, and replay the frames a person missed while no socket of theirs was open.
import type { IncomingMessage } from 'node:http';
import type { Duplex } from 'node:stream';
import { WebSocket, WebSocketServer } from 'ws';
import {
  CHAT_SOCKET_LIMITS,
  CHAT_SOCKET_PROTOCOL,
  chatClientFrameSchema,
  chatServerFrameSchema,
  SOCKET_TOKEN_PROTOCOL_PREFIX,
  type ChatServerFrame,
  type PresenceStatus,
} from '../../../web/app/contracts/chat-socket.ts';
import { closeAtExpiry, endedWithSession, type AuthenticateToken, type SocketSessionState, type TokenCheck } from '../socket-sessions.ts';
import type { ChatStore } from './chat-store.ts';

export const CHAT_SOCKET_PATH = '/v1/chat/ws';
const CLOSE_POLICY = 1008;

interface Connection {
  userId: string;
  socket: WebSocket;
  frames: number[];
  session: () => SocketSessionState;
}

export class ChatSocketHub {
  readonly #wss = new WebSocketServer({
    noServer: true,
    maxPayload: CHAT_SOCKET_LIMITS.maxPayloadBytes,
    handleProtocols: (protocols) => (protocols.has(CHAT_SOCKET_PROTOCOL) ? CHAT_SOCKET_PROTOCOL : false),
  });
  readonly #connections = new Set<Connection>();
  // Frames for people whose sockets have all closed since they last had one.
  readonly #missed = new Map<string, ChatServerFrame[]>();
  readonly #connectedOnce = new Set<string>();
  // What each person with an open socket last said of themselves.
  readonly #presence = new Map<string, PresenceStatus>();
  readonly #store: ChatStore;
  // A frame as one person may receive it (attachment addresses signed for them).
  readonly #forReader: (frame: ChatServerFrame, userId: string) => ChatServerFrame;
  // What each person's sockets received, in order, for tests.
  readonly received = new Map<string, ChatServerFrame[]>();
  #held = false;

  constructor(store: ChatStore, forReader: (frame: ChatServerFrame, userId: string) => ChatServerFrame) {
    this.#store = store;
    this.#forReader = forReader;
    store.deliver = (userIds, frame) => this.deliver(userIds, frame);
  }

  handleUpgrade(request: IncomingMessage, socket: Duplex, head: Buffer, authenticate: AuthenticateToken): boolean {
    const url = new URL(request.url ?? '/', 'http://127.0.0.1');
    if (url.pathname !== CHAT_SOCKET_PATH) return false;
    const protocols = (request.headers['sec-websocket-protocol'] ?? '').split(',').map((protocol) => protocol.trim());
    const token = protocols.find((protocol) => protocol.startsWith(SOCKET_TOKEN_PROTOCOL_PREFIX))?.slice(SOCKET_TOKEN_PROTOCOL_PREFIX.length);
    const check = authenticate(token);
    if (this.#held || !protocols.includes(CHAT_SOCKET_PROTOCOL) || !check.ok) {
      socket.end(`HTTP/1.1 ${this.#held ? '503 Service Unavailable' : '401 Unauthorized'}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
      return true;
    }
    if (this.#of(check.personId).length >= CHAT_SOCKET_LIMITS.maxSocketsPerUser) {
      this.#wss.handleUpgrade(request, socket, head, (ws) => ws.close(CLOSE_POLICY, 'too many sockets'));
      return true;
    }
    this.#wss.handleUpgrade(request, socket, head, (ws) => this.#open(ws, check));
    return true;
  }

  // --- what a test controls -----------------------------------------------------------------

  dropConnections(userId?: string): void {
    for (const connection of [...this.#connections]) {
      if (userId === undefined || connection.userId === userId) connection.socket.terminate();
    }
  }

  // While held, new sockets are refused as a service out of reach would.
  holdConnections(held: boolean): void {
    this.#held = held;
  }

  replayMissed(userId: string): number {
    const frames = this.#missed.get(userId) ?? [];
    this.#missed.delete(userId);
    for (const frame of frames) this.#sendTo(userId, frame);
    return frames.length;
  }

  connectionCount(userId?: string): number {
    return userId === undefined ? this.#connections.size : this.#of(userId).length;
  }

  sendTo(userId: string, frame: ChatServerFrame): void {
    this.#sendTo(userId, chatServerFrameSchema.parse(frame));
  }

  disconnectAll(): void {
    this.dropConnections();
  }

  // Closes the sockets whose session ended or whose token expired.
  closeEnded(): void {
    for (const connection of [...this.#connections]) endedWithSession(connection.socket, connection.session);
  }

  // --- the service side ---------------------------------------------------------------------

  deliver(userIds: Iterable<string>, frame: ChatServerFrame, except?: Connection): void {
    const checked = chatServerFrameSchema.parse(frame);
    for (const userId of new Set(userIds)) {
      const open = this.#of(userId).filter((connection) => connection !== except);
      if (open.length === 0 && this.#connectedOnce.has(userId)) this.#missed.set(userId, [...(this.#missed.get(userId) ?? []), checked]);
      else this.#sendTo(userId, checked, except);
    }
  }

  #sendTo(userId: string, frame: ChatServerFrame, except?: Connection): void {
    for (const connection of this.#of(userId)) if (connection !== except) this.#send(connection, frame);
  }

  // Nothing reaches a socket whose session is over, even before a watcher has closed it.
  #send(connection: Connection, frame: ChatServerFrame): void {
    if (endedWithSession(connection.socket, connection.session)) return;
    if (connection.socket.readyState !== WebSocket.OPEN) return;
    const received = this.#forReader(frame, connection.userId);
    this.received.set(connection.userId, [...(this.received.get(connection.userId) ?? []), received]);
    connection.socket.send(JSON.stringify(received));
  }

  #error(connection: Connection, code: 'MALFORMED_FRAME' | 'VALIDATION_FAILED' | 'FORBIDDEN' | 'RATE_LIMITED' | 'NOT_FOUND', detail: string): void {
    this.#send(connection, { event: 'error', data: { code, detail } });
  }

  #open(socket: WebSocket, check: Extract<TokenCheck, { ok: true }>): void {
    const userId = check.personId;
    const connection: Connection = { userId, socket, frames: [], session: check.state };
    closeAtExpiry(socket, check);
    const first = this.#of(userId).length === 0;
    this.#connections.add(connection);
    this.#connectedOnce.add(userId);
    const gone = () => {
      if (!this.#connections.delete(connection)) return;
      if (this.#of(userId).length === 0) this.#announcePresence(userId, 'offline');
    };
    socket.on('close', gone);
    socket.on('error', gone);
    socket.on('message', (data, isBinary) => this.#receive(connection, isBinary ? null : data.toString()));
    // A new socket learns who is here now; everyone else learns of a person who just arrived.
    for (const [other, status] of this.#presence) {
      if (other !== userId && this.#store.inOneOrganization(userId, other)) this.#send(connection, { event: 'presenceUpdate', data: { userId: other, status } });
    }
    if (first) this.#announcePresence(userId, 'online');
  }

  // Presence is told to the person's organisation only.
  #announcePresence(userId: string, status: PresenceStatus): void {
    if (status === 'offline') this.#presence.delete(userId);
    else this.#presence.set(userId, status);
    const others = [...new Set([...this.#connections].map((connection) => connection.userId))].filter(
      (other) => other !== userId && this.#store.inOneOrganization(other, userId),
    );
    for (const other of others) this.#sendTo(other, { event: 'presenceUpdate', data: { userId, status } });
  }

  #receive(connection: Connection, text: string | null): void {
    if (endedWithSession(connection.socket, connection.session)) return;
    const now = Date.now();
    connection.frames = connection.frames.filter((at) => now - at < 1_000);
    if (connection.frames.length >= CHAT_SOCKET_LIMITS.maxFramesPerSecond) {
      this.#error(connection, 'RATE_LIMITED', 'too many frames');
      return;
    }
    connection.frames.push(now);
    let json: unknown;
    try {
      json = text === null ? undefined : JSON.parse(text);
    } catch {
      this.#error(connection, 'MALFORMED_FRAME', 'the frame is not JSON');
      return;
    }
    const parsed = chatClientFrameSchema.safeParse(json);
    if (!parsed.success) {
      this.#error(connection, 'VALIDATION_FAILED', 'the frame does not match its contract');
      return;
    }
    const frame = parsed.data;
    switch (frame.event) {
      case 'ping':
        this.#send(connection, { event: 'pong', data: { serverTime: new Date().toISOString() } });
        // Viewers forget a presence nobody repeats; a person's heartbeat repeats it.
        this.#announcePresence(connection.userId, this.#presence.get(connection.userId) ?? 'online');
        return;
      case 'join':
      case 'leave':
        if (!this.#store.isMember(frame.data.conversationId, connection.userId)) this.#error(connection, 'FORBIDDEN', 'not a member');
        return;
      case 'typing':
        if (!this.#store.isMember(frame.data.conversationId, connection.userId)) {
          this.#error(connection, 'FORBIDDEN', 'not a member');
          return;
        }
        for (const other of this.#store.memberIds(frame.data.conversationId).filter((id) => id !== connection.userId)) {
          this.#sendTo(other, { event: 'userTyping', data: { conversationId: frame.data.conversationId, userId: connection.userId } });
        }
        return;
      case 'presence':
        this.#announcePresence(connection.userId, frame.data.status);
        return;
    }
  }

  #of(userId: string): Connection[] {
    return [...this.#connections].filter((connection) => connection.userId === userId);
  }
}
