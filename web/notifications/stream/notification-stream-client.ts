// Keeps one WebSocket to one organisation's notification stream open while started: authenticates
// with the access token, resumes from its cursor, hands deliveries to its owner, acknowledges what
// was handled, pings, re-authenticates on a refused token and reconnects with backoff.
//
// Everything runs on the page's one event loop; generations stand in for locks. Each await is
// followed by a check that the run, the attempt or the connection is still the current one.
import {
  compareCursors,
  isNotificationCursor,
  maxCursor,
  type NotificationCursor,
} from '../../app/contracts/notifications/cursors';
import { loggableError } from '../../app/api/loggable-error';
import type { NotificationClientFrame, NotificationServerFrame } from '../../app/contracts/notifications/frames';
import type { ConnectionValue } from '../../app/contracts/notifications/window-messages';
import { readNotificationFrame } from './frame-intake';
import type { AcceptResult, IncomingDelivery } from './incoming-delivery';
import { reconnectDelayMs } from './reconnect-backoff';
import { resumePosition } from './resume-position';
import { notificationStreamSubprotocols, notificationStreamUrl } from './stream-address';
import {
  SOCKET_OPEN,
  pageScheduler,
  pageWebSocket,
  type CreateStreamSocket,
  type StreamScheduler,
  type StreamSocket,
} from './stream-socket';

export type AuthenticationRecovery = 'retry' | 'fatal';

export interface NotificationStreamClientOptions {
  organizationId: string;
  apiOrigin: string;
  channel?: string;
  getAccessToken(): Promise<string | null | undefined> | string | null | undefined;
  recoverAuthentication?(): Promise<AuthenticationRecovery> | AuthenticationRecovery;
  onAuthenticationFailure(): void;
  onConnectionChange?(connection: ConnectionValue): void;
  onConnected?(): Promise<void> | void;
  accept(delivery: IncomingDelivery): Promise<AcceptResult> | AcceptResult;
  onAlertRead?(alertIds: string[]): Promise<void> | void;
  onNotificationsRemoved?(eventIds: string[]): Promise<void> | void;
  reconcile(): Promise<void> | void;
  connectionTimeoutMs?: number;
  heartbeatIntervalMs?: number | null;
  initialCursor?: string;
  createWebSocket?: CreateStreamSocket;
  scheduler?: StreamScheduler;
  random?: () => number;
}

export const CLOSE_MALFORMED = { code: 4002, reason: 'Malformed notification stream frame' } as const;
export const CLOSE_RECONCILIATION_FAILED = { code: 1011, reason: 'Notification reconciliation failed' } as const;
export const CLOSE_ACCEPTANCE_FAILED = { code: 1011, reason: 'Notification acceptance failed' } as const;
export const CLOSE_ALERT_READ_FAILED = { code: 1011, reason: 'Notification alert-read handling failed' } as const;
export const CLOSE_REMOVAL_FAILED = { code: 1011, reason: 'Notification removal handling failed' } as const;
export const CLOSE_HANDSHAKE_TIMEOUT = { code: 1000, reason: 'Notification stream handshake timed out' } as const;
export const CLOSE_STOPPED = { code: 1000, reason: 'Notification stream stopped' } as const;

const DEFAULT_CHANNEL = 'browser-stream';
const DEFAULT_HEARTBEAT_MS = 30000;
const PING_NONCE_PREFIX = 'browser-';
// The service answers these when it refuses or no longer accepts the token.
const REAUTHENTICATE_CODES = new Set([4001, 4003]);
// A connection that stayed up this long after its hello was healthy, even if it carried nothing.
export const STABLE_CONNECTION_MS = 10000;

type CloseReason = { readonly code: number; readonly reason: string };
type QueuedFrame =
  | Exclude<NotificationServerFrame, { type: 'hello' | 'pong' }>
  | { type: 'unreadable-logged'; frameType: string; cursor: NotificationCursor };

interface Connection {
  socket: StreamSocket;
  // currentCursor of this connection's hello; null until it arrives.
  helloCursor: NotificationCursor | null;
  // Frames other than hello and pong are handled strictly one after another.
  queue: Promise<void>;
  // When its hello arrived (page clock), for telling a healthy connection from a failing one.
  connectedAt: number | null;
}

export class NotificationStreamClient {
  readonly #options: NotificationStreamClientOptions;
  readonly #createWebSocket: CreateStreamSocket;
  readonly #scheduler: StreamScheduler;
  readonly #random: () => number;

  #running = false;
  #runGeneration = 0;
  #attemptGeneration = 0;
  #connection: Connection | null = null;
  #attemptInFlight: Promise<void> | null = null;
  #reconnectTimer: unknown = undefined;
  #heartbeatTimer: unknown = undefined;
  #handshakeTimer: unknown = undefined;
  // Delays drawn since the last connection that made progress.
  #backoffCount = 0;
  #cursor: NotificationCursor;
  // Until the first hello the client knows no position in the service's log.
  #helloSeen = false;
  #loginRequired = false;
  #pingCounter = 0;

  constructor(options: NotificationStreamClientOptions) {
    const initialCursor = options.initialCursor ?? '0';
    if (!isNotificationCursor(initialCursor)) throw new Error('Notification stream cursor must be a decimal cursor');
    this.#options = options;
    this.#cursor = initialCursor;
    this.#createWebSocket = options.createWebSocket ?? pageWebSocket;
    this.#scheduler = options.scheduler ?? pageScheduler;
    this.#random = options.random ?? Math.random;
  }

  async start(): Promise<void> {
    if (this.#running) return;
    this.#running = true;
    this.#runGeneration += 1;
    await this.#requestAttempt();
  }

  stop(): void {
    if (!this.#running) return;
    this.#running = false;
    this.#runGeneration += 1;
    this.#attemptGeneration += 1;
    this.#reconnectTimer = this.#cancel(this.#reconnectTimer);
    this.#heartbeatTimer = this.#cancel(this.#heartbeatTimer);
    this.#handshakeTimer = this.#cancel(this.#handshakeTimer);
    const connection = this.#connection;
    this.#connection = null;
    if (connection) {
      detach(connection.socket);
      connection.socket.close(CLOSE_STOPPED.code, CLOSE_STOPPED.reason);
    }
    this.#report('disconnected');
  }

  // --- connection attempts -------------------------------------------------------------------

  async #requestAttempt(): Promise<void> {
    const run = this.#runGeneration;
    while (this.#attemptInFlight) await this.#attemptInFlight;
    if (!this.#running || run !== this.#runGeneration || this.#connection) return;
    const attempt = this.#attempt();
    this.#attemptInFlight = attempt;
    try {
      await attempt;
    } finally {
      if (this.#attemptInFlight === attempt) this.#attemptInFlight = null;
    }
  }

  async #attempt(): Promise<void> {
    const run = this.#runGeneration;
    const attempt = ++this.#attemptGeneration;
    const current = () => this.#running && run === this.#runGeneration && attempt === this.#attemptGeneration;
    if (!this.#loginRequired) this.#report('connecting');
    try {
      let token = await this.#options.getAccessToken();
      if (!current()) return;
      if (!token) {
        const recovery = await this.#recoverAuthentication();
        if (!current()) return;
        if (recovery === 'retry') {
          token = await this.#options.getAccessToken();
          if (!current()) return;
        }
        if (recovery === 'fatal' || !token) {
          this.#enterLoginRequired();
          this.#scheduleReconnect();
          return;
        }
      }
      const url = notificationStreamUrl(this.#options.apiOrigin, this.#options.channel ?? DEFAULT_CHANNEL);
      const socket = this.#createWebSocket(url, notificationStreamSubprotocols(token));
      const connection: Connection = { socket, helloCursor: null, queue: Promise.resolve(), connectedAt: null };
      this.#connection = connection;
      socket.onmessage = (event) => this.#onMessage(connection, event.data);
      socket.onclose = (event) => this.#onClosed(connection, event.code);
      socket.onerror = () => this.#closeCurrent(connection);
      const timeout = this.#options.connectionTimeoutMs;
      if (timeout !== undefined) {
        this.#handshakeTimer = this.#cancel(this.#handshakeTimer);
        this.#handshakeTimer = this.#scheduler.setTimeout(() => this.#onHandshakeTimeout(connection), timeout);
      }
    } catch {
      if (!current()) return;
      this.#reportDisconnectedCondition();
      this.#scheduleReconnect();
    }
  }

  async #recoverAuthentication(): Promise<AuthenticationRecovery> {
    const recover = this.#options.recoverAuthentication;
    if (!recover) return 'retry';
    try {
      return (await recover()) === 'fatal' ? 'fatal' : 'retry';
    } catch {
      return 'retry';
    }
  }

  #enterLoginRequired(): void {
    if (this.#loginRequired) return;
    this.#loginRequired = true;
    this.#report('login-required');
    try {
      this.#options.onAuthenticationFailure();
    } catch (error) {
      console.error('Notification stream authentication-failure handler failed', loggableError(error));
    }
  }

  #reportDisconnectedCondition(): void {
    this.#report(this.#loginRequired ? 'login-required' : 'disconnected');
  }

  #scheduleReconnect(): void {
    if (!this.#running || this.#reconnectTimer !== undefined) return;
    const delay = reconnectDelayMs(this.#backoffCount, this.#random());
    this.#backoffCount += 1;
    this.#reconnectTimer = this.#scheduler.setTimeout(() => {
      this.#reconnectTimer = undefined;
      void this.#requestAttempt();
    }, delay);
  }

  // --- one connection ------------------------------------------------------------------------

  #onMessage(connection: Connection, data: unknown): void {
    if (this.#connection !== connection) return;
    const intake = readNotificationFrame(data);
    if (intake.kind === 'malformed') {
      this.#closeCurrent(connection, CLOSE_MALFORMED);
      return;
    }
    const frame: NotificationServerFrame | QueuedFrame =
      intake.kind === 'frame' ? intake.frame : { type: 'unreadable-logged', frameType: intake.type, cursor: intake.cursor };
    if (frame.type === 'hello') {
      void this.#handleHello(connection, frame);
      return;
    }
    // The nonce is not compared and no reply time is enforced.
    if (frame.type === 'pong') return;
    if (connection.helloCursor === null) {
      this.#closeCurrent(connection, CLOSE_MALFORMED);
      return;
    }
    connection.queue = connection.queue.then(async () => {
      if (this.#connection !== connection || connection.socket.readyState !== SOCKET_OPEN) return;
      try {
        await this.#handleFrame(connection, frame);
      } catch (error) {
        console.error('Notification stream frame handling failed', loggableError(error));
      }
    });
  }

  async #handleHello(connection: Connection, frame: Extract<NotificationServerFrame, { type: 'hello' }>): Promise<void> {
    this.#handshakeTimer = this.#cancel(this.#handshakeTimer);
    connection.helloCursor = frame.currentCursor;
    connection.connectedAt = Date.now();
    this.#loginRequired = false;
    this.#report('connected');
    const position = resumePosition(this.#cursor, !this.#helloSeen, frame);
    this.#helloSeen = true;
    this.#cursor = position.cursor;
    this.#send(connection, { type: 'resume', schemaVersion: 1, cursor: this.#cursor });
    this.#startHeartbeat(connection);
    try {
      await this.#options.onConnected?.();
    } catch {
      this.#closeCurrent(connection, CLOSE_RECONCILIATION_FAILED);
      return;
    }
    if (!position.reconcile || this.#connection !== connection) return;
    try {
      await this.#options.reconcile();
    } catch {
      this.#closeCurrent(connection, CLOSE_RECONCILIATION_FAILED);
    }
  }

  async #handleFrame(connection: Connection, frame: QueuedFrame): Promise<void> {
    const isCurrent = () => this.#connection === connection;
    switch (frame.type) {
      case 'event': {
        const hello = connection.helloCursor ?? '0';
        let outcome: AcceptResult;
        try {
          outcome = await this.#options.accept({
            organizationId: this.#options.organizationId,
            cursor: frame.cursor,
            event: frame.event,
            presentation: compareCursors(frame.cursor, hello) <= 0 ? 'silent' : 'live',
          });
        } catch {
          this.#closeCurrent(connection, CLOSE_ACCEPTANCE_FAILED);
          return;
        }
        if (!isCurrent()) return;
        if (outcome?.ackCursor !== frame.cursor) {
          this.#closeCurrent(connection, CLOSE_MALFORMED);
          return;
        }
        this.#acknowledge(connection, frame.cursor);
        return;
      }
      case 'live-event':
        try {
          await this.#options.accept({
            organizationId: this.#options.organizationId,
            cursor: this.#cursor,
            event: frame.event,
            presentation: 'live',
            delivery: 'online-only',
          });
        } catch {
          this.#closeCurrent(connection, CLOSE_ACCEPTANCE_FAILED);
        }
        return;
      case 'alert-read':
        await this.#passOnAndAcknowledge(connection, frame.cursor, CLOSE_ALERT_READ_FAILED, () =>
          this.#options.onAlertRead?.(frame.alertIds),
        );
        return;
      case 'notifications-removed':
        await this.#passOnAndAcknowledge(connection, frame.cursor, CLOSE_REMOVAL_FAILED, () =>
          this.#options.onNotificationsRemoved?.(frame.eventIds),
        );
        return;
      case 'unreadable-logged':
        // Failing on it would stop the stream at this frame for good: step past it.
        console.warn('Notification stream skipped a frame it cannot read', { type: frame.frameType, cursor: frame.cursor });
        this.#acknowledge(connection, frame.cursor);
        return;
      case 'resync-required':
        try {
          await this.#options.reconcile();
        } catch {
          this.#closeCurrent(connection, CLOSE_RECONCILIATION_FAILED);
          return;
        }
        if (!isCurrent()) return;
        this.#cursor = connection.helloCursor ?? this.#cursor;
        this.#send(connection, { type: 'resume', schemaVersion: 1, cursor: this.#cursor });
        return;
    }
  }

  async #passOnAndAcknowledge(
    connection: Connection,
    cursor: NotificationCursor,
    onFailure: CloseReason,
    handler: () => Promise<void> | void,
  ): Promise<void> {
    try {
      await handler();
    } catch {
      this.#closeCurrent(connection, onFailure);
      return;
    }
    if (this.#connection === connection) this.#acknowledge(connection, cursor);
  }

  // Cursor order is not checked: an older cursor is acknowledged and the client keeps the larger.
  // An acknowledged frame is progress: the backoff starts again.
  #acknowledge(connection: Connection, cursor: NotificationCursor): void {
    this.#cursor = maxCursor(this.#cursor, cursor);
    this.#backoffCount = 0;
    this.#send(connection, { type: 'ack', schemaVersion: 1, cursor });
  }

  #send(connection: Connection, frame: NotificationClientFrame): void {
    if (connection.socket.readyState !== SOCKET_OPEN) return;
    connection.socket.send(JSON.stringify(frame));
  }

  #startHeartbeat(connection: Connection): void {
    this.#heartbeatTimer = this.#cancel(this.#heartbeatTimer);
    const interval = this.#options.heartbeatIntervalMs === undefined ? DEFAULT_HEARTBEAT_MS : this.#options.heartbeatIntervalMs;
    if (interval === null) return;
    this.#heartbeatTimer = this.#scheduler.setTimeout(() => {
      this.#heartbeatTimer = undefined;
      if (this.#connection !== connection) return;
      this.#pingCounter += 1;
      this.#send(connection, { type: 'ping', schemaVersion: 1, nonce: `${PING_NONCE_PREFIX}${this.#pingCounter}` });
      this.#startHeartbeat(connection);
    }, interval);
  }

  #onHandshakeTimeout(connection: Connection): void {
    this.#handshakeTimer = undefined;
    if (this.#connection !== connection || connection.helloCursor !== null) return;
    detach(connection.socket);
    connection.socket.close(CLOSE_HANDSHAKE_TIMEOUT.code, CLOSE_HANDSHAKE_TIMEOUT.reason);
    this.#heartbeatTimer = this.#cancel(this.#heartbeatTimer);
    this.#connection = null;
    this.#reportDisconnectedCondition();
    this.#scheduleReconnect();
  }

  // The client's own closes (and a socket error, which carries no code) go through the same
  // close handling as a close by the service.
  #closeCurrent(connection: Connection, close?: CloseReason): void {
    if (this.#connection !== connection) return;
    detach(connection.socket);
    try {
      if (close) connection.socket.close(close.code, close.reason);
      else connection.socket.close();
    } catch (error) {
      console.error('Notification stream socket close failed', loggableError(error));
    }
    this.#onClosed(connection, close?.code);
  }

  #onClosed(connection: Connection, code: number | undefined): void {
    if (this.#connection !== connection) return;
    detach(connection.socket);
    this.#handshakeTimer = this.#cancel(this.#handshakeTimer);
    this.#heartbeatTimer = this.#cancel(this.#heartbeatTimer);
    this.#connection = null;
    if (connection.connectedAt !== null && Date.now() - connection.connectedAt >= STABLE_CONNECTION_MS) this.#backoffCount = 0;
    if (code !== undefined && REAUTHENTICATE_CODES.has(code)) {
      void this.#reauthenticate();
      return;
    }
    this.#reportDisconnectedCondition();
    this.#scheduleReconnect();
  }

  async #reauthenticate(): Promise<void> {
    const run = this.#runGeneration;
    if (!this.#loginRequired) this.#report('connecting');
    const recovery = await this.#recoverAuthentication();
    if (!this.#running || run !== this.#runGeneration) return;
    if (recovery === 'fatal') this.#enterLoginRequired();
    else this.#reportDisconnectedCondition();
    this.#scheduleReconnect();
  }

  // --- helpers -------------------------------------------------------------------------------

  #report(connection: ConnectionValue): void {
    try {
      this.#options.onConnectionChange?.(connection);
    } catch (error) {
      console.error('Notification stream connection listener failed', loggableError(error));
    }
  }

  #cancel(handle: unknown): undefined {
    if (handle !== undefined) this.#scheduler.clearTimeout(handle);
    return undefined;
  }
}

function detach(socket: StreamSocket): void {
  socket.onopen = null;
  socket.onmessage = null;
  socket.onclose = null;
  socket.onerror = null;
}
