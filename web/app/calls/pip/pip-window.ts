// The desktop pop-out window: created hidden once per main page, shown with the call's state,
// hidden (never closed) when the call comes back.
import type { HostBridge } from '../../../desktop/host-bridge';
import { windowUserAgent } from '../../runtime/client-identification';
import { openPipChannel, PIP_READY_EVENT, type PipWindowState } from './pip-channel';
import { readThemeChoice } from '../../runtime/theme-choice';

export const PIP_WINDOW_LABEL = 'qiro-call-pip';
export const PIP_READY_TIMEOUT_MS = 8000;

const windowOptions = () => ({
  label: PIP_WINDOW_LABEL,
  url: 'call-mini.html',
  title: 'QiroDesk',
  userAgent: windowUserAgent(),
  width: 300,
  height: 260,
  x: 0,
  y: 0,
  decorations: false,
  transparent: true,
  backgroundColor: [0, 0, 0, 0],
  shadow: false,
  alwaysOnTop: true,
  skipTaskbar: true,
  resizable: true,
  minWidth: 288,
  minHeight: 224,
  maximizable: false,
  minimizable: false,
  focus: false,
  visible: false,
  backgroundThrottling: 'disabled',
});

async function windowExists(bridge: HostBridge): Promise<boolean> {
  const labels = await bridge.invoke('plugin:window|get_all_windows');
  return Array.isArray(labels) && labels.includes(PIP_WINDOW_LABEL);
}

// `seenReady`: this page saw the existing window's page start. A window it did not see start
// (one that never started, or an earlier page's) is made afresh, else the call would go to a
// window that may show nothing.
async function createAndAwaitReady(bridge: HostBridge, timeoutMs: number, seenReady: boolean): Promise<boolean> {
  if (await windowExists(bridge)) {
    if (seenReady) return true;
    await bridge.invoke('plugin:window|destroy', { label: PIP_WINDOW_LABEL });
  }
  let listener: number | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  try {
    const ready = new Promise<boolean>((resolve) => {
      timer = setTimeout(() => resolve(false), timeoutMs);
      void bridge
        .listen(PIP_READY_EVENT, (event) => {
          if (event.source === PIP_WINDOW_LABEL) resolve(true);
        })
        .then((id) => (listener = id), () => resolve(false));
    });
    await bridge.invoke('plugin:webview|create_webview_window', windowOptions());
    return await ready;
  } finally {
    clearTimeout(timer);
    if (listener !== null) void bridge.unlisten(PIP_READY_EVENT, listener).catch(() => undefined);
  }
}

export class PipWindow {
  readonly #bridge: HostBridge;
  readonly #timeoutMs: number;
  #attempt: Promise<boolean> | null = null;
  #seenReady = false;
  #channel: BroadcastChannel | null = null;

  constructor(bridge: HostBridge, timeoutMs = PIP_READY_TIMEOUT_MS) {
    this.#bridge = bridge;
    this.#timeoutMs = timeoutMs;
  }

  // One attempt at a time; a failed one is forgotten so that the next call tries again.
  ensure(): Promise<boolean> {
    this.#attempt ??= createAndAwaitReady(this.#bridge, this.#timeoutMs, this.#seenReady)
      .then((ready) => (this.#seenReady = ready))
      .catch(() => false)
      .finally(() => (this.#attempt = null));
    return this.#attempt;
  }

  async show(liveRoomId: string, state: PipWindowState): Promise<boolean> {
    try {
      if (!(await this.ensure())) return false;
      this.#channel ??= openPipChannel();
      this.#channel?.postMessage({ ...state, kind: 'state', liveRoomId, theme: readThemeChoice() });
      return true;
    } catch {
      return false;
    }
  }

  async end(liveRoomId: string): Promise<void> {
    try {
      this.#channel ??= openPipChannel();
      this.#channel?.postMessage({ kind: 'end', liveRoomId });
    } catch {
      // The window hides below anyway.
    }
    await this.#bridge.invoke('plugin:window|hide', { label: PIP_WINDOW_LABEL }).catch(() => undefined);
  }
}

const windows = new WeakMap<HostBridge, PipWindow>();

// The main page's one pop-out window.
export function pipWindowOf(bridge: HostBridge): PipWindow {
  let window = windows.get(bridge);
  if (!window) {
    window = new PipWindow(bridge);
    windows.set(bridge, window);
  }
  return window;
}
