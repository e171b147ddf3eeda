// The pop-out window sits 16 px from the bottom-left corner of its monitor's work area.
import type { HostBridge } from '../../../../desktop/host-bridge';

export const WINDOW_MARGIN_PX = 16;

interface MonitorRecord {
  scaleFactor: number;
  workArea: { position: { x: number; y: number }; size: { width: number; height: number } };
}

// Physical pixels in, the host's logical position out.
export function bottomLeftPosition(monitor: MonitorRecord, outer: { width: number; height: number }): { x: number; y: number } {
  const margin = Math.round(WINDOW_MARGIN_PX * monitor.scaleFactor);
  const { position, size } = monitor.workArea;
  const x = position.x + margin;
  const y = position.y + size.height - outer.height - margin;
  return { x: x / monitor.scaleFactor, y: y / monitor.scaleFactor };
}

const ignore = () => undefined;

export async function placeAndShow(bridge: HostBridge): Promise<void> {
  const monitor = (await bridge.invoke('plugin:window|current_monitor').catch(ignore)) as MonitorRecord | null | undefined;
  if (!monitor) return;
  const outer = (await bridge.invoke('plugin:window|outer_size').catch(ignore)) as { width: number; height: number } | undefined;
  if (outer) await bridge.invoke('plugin:window|set_position', bottomLeftPosition(monitor, outer)).catch(ignore);
  await bridge.invoke('plugin:window|show').catch(ignore);
  await bridge.invoke('plugin:window|set_always_on_top', { value: true }).catch(ignore);
}

export const hideWindow = (bridge: HostBridge) => void bridge.invoke('plugin:window|hide').catch(ignore);
