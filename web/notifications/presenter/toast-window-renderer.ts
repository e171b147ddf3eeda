// Creates, addresses and closes the toast window through the host's window commands.
import { IPC_EVENTS, type ServiceToRendererMessage } from '../../app/contracts/notifications/window-messages';
import { windowUserAgent } from '../../app/runtime/client-identification';
import { readThemeChoice } from '../../app/runtime/theme-choice';
import type { HostBridge } from '../../desktop/host-bridge';
import type { ToastRenderer } from './toast-presenter';
import type { ToastCorner } from './toast-corner';

export const TOAST_WINDOW_LABEL = 'qiro-toast';

export class ToastRendererUnavailableError extends Error {
  constructor() {
    super('Toast renderer window is unavailable');
    this.name = 'ToastRendererUnavailableError';
  }
}

export function toastWindowAddress(corner: ToastCorner, theme: 'dark' | 'light'): string {
  return `notification.html?${new URLSearchParams({ position: corner, theme }).toString()}`;
}

export class ToastWindowRenderer implements ToastRenderer {
  readonly #host: HostBridge;
  readonly #theme: () => 'dark' | 'light';

  constructor(host: HostBridge, theme: () => 'dark' | 'light' = readThemeChoice) {
    this.#host = host;
    this.#theme = theme;
  }

  async create(corner: ToastCorner): Promise<void> {
    await this.destroy();
    await this.#host.invoke('plugin:webview|create_webview_window', {
      label: TOAST_WINDOW_LABEL,
      url: toastWindowAddress(corner, this.#theme()),
      title: 'QiroDesk',
      userAgent: windowUserAgent(),
      width: 400,
      height: 160,
      x: 0,
      y: 0,
      decorations: false,
      transparent: true,
      alwaysOnTop: true,
      skipTaskbar: true,
      resizable: false,
      focus: false,
      focusable: false,
      visible: false,
    });
  }

  async send(message: ServiceToRendererMessage): Promise<void> {
    if (!(await this.#exists())) throw new ToastRendererUnavailableError();
    await this.#host.emitTo(TOAST_WINDOW_LABEL, IPC_EVENTS.serviceToRenderer, message);
  }

  async destroy(): Promise<void> {
    if (await this.#exists()) await this.#host.invoke('plugin:window|destroy', { label: TOAST_WINDOW_LABEL });
  }

  async #exists(): Promise<boolean> {
    const labels = await this.#host.invoke('plugin:window|get_all_windows');
    return Array.isArray(labels) && labels.includes(TOAST_WINDOW_LABEL);
  }
}
