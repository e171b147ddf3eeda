// The page side of the desktop host: the one object the host injects into its own pages.
// Every desktop-only path goes through here; in a browser there is no bridge.

export interface HostEvent {
  event: string;
  payload: unknown;
  // Label of the window that sent it, added by the host; null for the shell's own events.
  source: string | null;
}

export interface HostBridge {
  // Resolves with the command's JSON value; rejects with its error text.
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  // Resolves with a listener id for unlisten.
  listen(event: string, handler: (event: HostEvent) => void): Promise<number>;
  unlisten(event: string, id: number): Promise<void>;
  emit(event: string, payload?: unknown): Promise<void>;
  emitTo(label: string, event: string, payload?: unknown): Promise<void>;
}

declare global {
  interface Window {
    __QIRO_HOST__?: HostBridge;
  }
}

export function hostBridge(): HostBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__QIRO_HOST__;
}
