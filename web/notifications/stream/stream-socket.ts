// The parts of a WebSocket and of the page's timers that the stream client uses, so tests and
// Node can hand in their own.

export const SOCKET_OPEN = 1;

export interface StreamSocket {
  readonly readyState: number;
  onopen: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  onclose: ((event: { code?: number; reason?: string }) => void) | null;
  onerror: ((event: unknown) => void) | null;
  send(data: string): void;
  close(code?: number, reason?: string): void;
}

export type CreateStreamSocket = (url: string, protocols: string[]) => StreamSocket;

export interface StreamScheduler {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export const pageWebSocket: CreateStreamSocket = (url, protocols) =>
  new WebSocket(url, protocols) as unknown as StreamSocket;

export const pageScheduler: StreamScheduler = {
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};
