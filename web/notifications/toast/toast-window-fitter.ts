// Sizes, places, shows and hides the toast window around its card stack. Only the newest
// height is applied, one application at a time; a failed window operation waits for the next
// height change.
import type { HostBridge } from '../../desktop/host-bridge';
import type { ToastCorner } from '../presenter/toast-corner';
import { toastWindowBounds, type WorkArea } from './window-placement';

interface MonitorRecord {
  scaleFactor: number;
  workArea: { position: { x: number; y: number }; size: { width: number; height: number } };
}

function workAreaOf(record: unknown): WorkArea | null {
  const monitor = record as MonitorRecord | null;
  const position = monitor?.workArea?.position;
  const size = monitor?.workArea?.size;
  if (!monitor || typeof monitor.scaleFactor !== 'number' || !(monitor.scaleFactor > 0) || !position || !size) return null;
  return { scaleFactor: monitor.scaleFactor, left: position.x, top: position.y, right: position.x + size.width, bottom: position.y + size.height };
}

export interface ToastWindowFitter {
  fit(stackHeight: number): void;
  // Settles once every height asked for so far has been applied.
  idle(): Promise<void>;
}

export function createToastWindowFitter(host: HostBridge, corner: ToastCorner, opaque = false): ToastWindowFitter {
  let area: WorkArea | null = null;
  let shown = false;
  let wanted: number | null = null;
  let running: Promise<void> = Promise.resolve();
  let busy = false;

  const apply = async (height: number) => {
    if (height === 0) {
      area = null;
      if (shown) {
        shown = false;
        await host.invoke('plugin:window|hide');
      }
      return;
    }
    area ??= workAreaOf(await host.invoke('plugin:window|current_monitor'));
    if (!area) return;
    const bounds = toastWindowBounds(height, area, corner, opaque);
    // The host takes logical pixels; the arithmetic above is in the monitor's physical ones.
    const s = area.scaleFactor;
    await host.invoke('plugin:window|set_size', { width: bounds.width / s, height: bounds.height / s });
    await host.invoke('plugin:window|set_position', { x: bounds.x / s, y: bounds.y / s });
    await host.invoke('plugin:window|show');
    shown = true;
    await host.invoke('plugin:window|set_always_on_top', { value: true });
  };

  const drain = async () => {
    busy = true;
    while (wanted !== null) {
      const height = wanted;
      wanted = null;
      try {
        await apply(height);
      } catch {
        // Tried again at the next height change.
      }
    }
    busy = false;
  };

  return {
    fit(stackHeight) {
      wanted = stackHeight;
      if (!busy) running = drain();
    },
    idle: () => running,
  };
}
