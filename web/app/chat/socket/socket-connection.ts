// One signed-in person's chat socket: connecting with the access token, reconnecting with a
// growing delay, the heartbeat, the joined conversations, and the check of every inbound frame.
import {
  CHAT_SOCKET_LIMITS,
  chatServerFrameSchema,
  chatSocketProtocols,
  type ChatClientFrame,
  type ChatServerFrame,
} from '../../contracts/chat-socket';
import type { SocketStatus } from './connection-state';

export const RECONNECT_FIRST_MS = 1_000;
export const RECONNECT_MAX_MS = 30_000;
export const TOKENLESS_RETRIES = 5;

export interface SocketLike {
  readonly readyState: number;
  onopen: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  onerror: ((event: unknown) => void) | null;
  onclose: ((event: unknown) => void) | null;
  send(text: string): void;
  close(): void;
}

export interface SocketConnectionDependencies {
  address(): string;
  // Refreshed first when it is about to expire; null when there is none.
  accessToken(): Promise<string | null>;
  createSocket(address: string, protocols: string[]): SocketLike;
  onStatus(status: SocketStatus): void;
  onFrame(frame: ChatServerFrame): void;
  onOpen(): void;
}

const OPEN = 1;
const CONNECTING = 0;

// Names the frame and where it failed, never its content: messages are other people's words.
function dropped(reason: string): void {
  console.warn(`Chat socket frame dropped: ${reason}`);
}

export function readFrame(text: unknown): ChatServerFrame | null {
  if (typeof text !== 'string') {
    dropped('not text');
    return null;
  }
  let json: unknown;
  try {
    json = JSON.parse(text);
  } catch {
    dropped('not JSON');
    return null;
  }
  const parsed = chatServerFrameSchema.safeParse(json);
  if (parsed.success) return parsed.data;
  const event = typeof (json as { event?: unknown } | null)?.event === 'string' ? (json as { event: string }).event : 'without an event';
  const where = parsed.error.issues[0]?.path.join('.') || 'frame';
  dropped(`${event.slice(0, 40)} (${where})`);
  return null;
}

export class ChatSocketConnection {
  readonly #deps: SocketConnectionDependencies;
  readonly #joined = new Set<string>();
  #socket: SocketLike | null = null;
  #reconnectTimer: ReturnType<typeof setTimeout> | null = null;
  #heartbeat: ReturnType<typeof setInterval> | null = null;
  #delay = RECONNECT_FIRST_MS;
  #tokenless = 0;
  #attempting = false;
  #ended = false;

  constructor(deps: SocketConnectionDependencies) {
    this.#deps = deps;
  }

  get joined(): ReadonlySet<string> {
    return this.#joined;
  }

  async connect(): Promise<void> {
    if (this.#ended || this.#attempting) return;
    if (this.#socket && (this.#socket.readyState === OPEN || this.#socket.readyState === CONNECTING)) return;
    this.#attempting = true;
    try {
      const token = await this.#deps.accessToken().catch(() => null);
      if (this.#ended) return;
      if (!token) {
        if (this.#tokenless < TOKENLESS_RETRIES) {
          this.#tokenless += 1;
          this.#scheduleReconnect();
        }
        return;
      }
      this.#tokenless = 0;
      this.#deps.onStatus('connecting');
      this.#open(this.#deps.createSocket(this.#deps.address(), chatSocketProtocols(token)));
    } finally {
      this.#attempting = false;
    }
  }

  // The browser says its network is back: a reconnect waiting out its delay goes now, as the
  // first of a new run.
  retryNow(): void {
    if (this.#ended || !this.#reconnectTimer) return;
    clearTimeout(this.#reconnectTimer);
    this.#reconnectTimer = null;
    this.#delay = RECONNECT_FIRST_MS;
    void this.connect();
  }

  send(frame: ChatClientFrame): void {
    if (this.#socket?.readyState === OPEN) this.#socket.send(JSON.stringify(frame));
  }

  join(conversationId: string): void {
    if (this.#joined.has(conversationId)) return;
    this.send({ event: 'join', data: { conversationId } });
    this.#joined.add(conversationId);
  }

  end(): void {
    this.#ended = true;
    if (this.#reconnectTimer) clearTimeout(this.#reconnectTimer);
    this.#reconnectTimer = null;
    this.#stopHeartbeat();
    const socket = this.#socket;
    this.#socket = null;
    if (socket) {
      this.#detach(socket);
      socket.close();
    }
    this.#joined.clear();
    this.#deps.onStatus('closed');
  }

  #open(socket: SocketLike): void {
    this.#socket = socket;
    socket.onopen = () => {
      this.#deps.onStatus('open');
      this.#delay = RECONNECT_FIRST_MS;
      for (const conversationId of this.#joined) this.send({ event: 'join', data: { conversationId } });
      this.#deps.onOpen();
      this.#stopHeartbeat();
      this.#heartbeat = setInterval(() => this.send({ event: 'ping' }), CHAT_SOCKET_LIMITS.heartbeatIntervalMs);
    };
    socket.onmessage = (event) => {
      const frame = readFrame(event.data);
      if (!frame) return;
      try {
        this.#deps.onFrame(frame);
      } catch (error) {
        console.error(`Chat socket frame ${frame.event} could not be applied:`, error);
      }
    };
    socket.onerror = () => socket.close();
    socket.onclose = () => {
      this.#detach(socket);
      if (this.#socket !== socket) return;
      this.#socket = null;
      this.#deps.onStatus('closed');
      this.#stopHeartbeat();
      this.#scheduleReconnect();
    };
  }

  #detach(socket: SocketLike): void {
    socket.onopen = null;
    socket.onmessage = null;
    socket.onerror = null;
    socket.onclose = null;
  }

  #stopHeartbeat(): void {
    if (this.#heartbeat) clearInterval(this.#heartbeat);
    this.#heartbeat = null;
  }

  #scheduleReconnect(): void {
    if (this.#ended) return;
    if (this.#reconnectTimer) clearTimeout(this.#reconnectTimer);
    const wait = this.#delay;
    this.#reconnectTimer = setTimeout(() => {
      this.#reconnectTimer = null;
      this.#delay = Math.min(this.#delay * 2, RECONNECT_MAX_MS);
      void this.connect();
    }, wait);
  }
}
