// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SocketStatus } from './connection-state';
import { chatSocketAddress } from './socket-address';
import { ChatSocketConnection, type SocketLike } from './socket-connection';

class FakeSocket implements SocketLike {
  readyState = 0;
  sent: unknown[] = [];
  onopen: SocketLike['onopen'] = null;
  onmessage: SocketLike['onmessage'] = null;
  onerror: SocketLike['onerror'] = null;
  onclose: SocketLike['onclose'] = null;
  constructor(
    readonly address: string,
    readonly protocols: string[],
  ) {}
  send(text: string) {
    this.sent.push(JSON.parse(text));
  }
  close() {
    this.readyState = 3;
    this.onclose?.({});
  }
  open() {
    this.readyState = 1;
    this.onopen?.({});
  }
}

let sockets: FakeSocket[];
let statuses: SocketStatus[];
let token: string | null;
let opened: number;

function connection() {
  return new ChatSocketConnection({
    address: () => 'ws://chat.example/v1/chat/ws',
    accessToken: async () => token,
    createSocket: (address, protocols) => {
      const socket = new FakeSocket(address, protocols);
      sockets.push(socket);
      return socket;
    },
    onStatus: (status) => statuses.push(status),
    onFrame: () => undefined,
    onOpen: () => void (opened += 1),
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  sockets = [];
  statuses = [];
  token = 'secret-token';
  opened = 0;
});
afterEach(() => vi.useRealTimers());

describe('the chat socket connection', () => {
  it('connects with the two subprotocols and, after each open, joins every room again', async () => {
    const socket = connection();
    socket.join('c1');
    await socket.connect();
    expect(sockets[0]?.protocols).toEqual(['qiro.chat.v1', 'qiro.token.secret-token']);
    sockets[0]!.open();
    socket.join('c2');
    socket.join('c2');
    expect(sockets[0]!.sent).toEqual([
      { event: 'join', data: { conversationId: 'c1' } },
      { event: 'join', data: { conversationId: 'c2' } },
    ]);
    sockets[0]!.close();
    await vi.advanceTimersByTimeAsync(1_000);
    sockets[1]!.open();
    expect(sockets[1]!.sent).toEqual([
      { event: 'join', data: { conversationId: 'c1' } },
      { event: 'join', data: { conversationId: 'c2' } },
    ]);
    expect(opened).toBe(2);
    expect(statuses).toEqual(['connecting', 'open', 'closed', 'connecting', 'open']);
  });

  it('waits 1, 2, 4, 8, 16, 30, 30 s between failed tries; an open resets the wait', async () => {
    const socket = connection();
    await socket.connect();
    const waits: number[] = [];
    for (let failure = 0; failure < 7; failure += 1) {
      const before = sockets.length;
      sockets.at(-1)!.close();
      let waited = 0;
      while (sockets.length === before) {
        await vi.advanceTimersByTimeAsync(1_000);
        waited += 1_000;
      }
      waits.push(waited / 1_000);
    }
    expect(waits).toEqual([1, 2, 4, 8, 16, 30, 30]);
    sockets.at(-1)!.open();
    sockets.at(-1)!.close();
    await vi.advanceTimersByTimeAsync(1_000);
    expect(sockets.at(-1)!.readyState).toBe(0);
  });

  it('tries again at once when the network is back, however long the wait had grown, and the next wait starts at 1 s', async () => {
    const socket = connection();
    await socket.connect();
    for (let failure = 0; failure < 6; failure += 1) {
      const before = sockets.length;
      sockets.at(-1)!.close();
      while (sockets.length === before) await vi.advanceTimersByTimeAsync(1_000);
    }
    const before = sockets.length;
    sockets.at(-1)!.close();
    socket.retryNow();
    await vi.advanceTimersByTimeAsync(0);
    expect(sockets.length).toBe(before + 1);
    sockets.at(-1)!.close();
    await vi.advanceTimersByTimeAsync(1_000);
    expect(sockets.length).toBe(before + 2);
    // Open, or ended: nothing to hurry.
    sockets.at(-1)!.open();
    socket.retryNow();
    socket.end();
    socket.retryNow();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(sockets.length).toBe(before + 2);
  });

  it('gives up after the first try and five retries without a token', async () => {
    token = null;
    const socket = connection();
    await socket.connect();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(sockets).toHaveLength(0);
    token = 'late';
    await vi.advanceTimersByTimeAsync(120_000);
    expect(sockets).toHaveLength(0);
    socket.end();
  });

  it('pings every 30 s while open and stops for good when ended', async () => {
    const socket = connection();
    await socket.connect();
    sockets[0]!.open();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(sockets[0]!.sent).toEqual([{ event: 'ping' }, { event: 'ping' }]);
    socket.end();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(sockets).toHaveLength(1);
    expect(statuses.at(-1)).toBe('closed');
  });
});

describe('the socket address', () => {
  it.each([
    ['wss://chat.acme.example/some/path/', 'wss://chat.acme.example/v1/chat/ws'],
    ['ws://127.0.0.1:5180', 'ws://127.0.0.1:5180/v1/chat/ws'],
    ['not an address//', 'not an address/v1/chat/ws'],
    ['', '/v1/chat/ws'],
  ])('%s', (configured, address) => {
    expect(chatSocketAddress(configured)).toBe(address);
  });
});
