// Brings the main window forward; every failure is ignored.
import { hostBridge } from '../../../desktop/host-bridge';

export async function focusMainWindow(bridge = hostBridge()): Promise<void> {
  if (!bridge) return;
  try {
    const labels = (await bridge.invoke('plugin:window|get_all_windows')) as unknown;
    if (!Array.isArray(labels) || !labels.includes('main')) return;
    for (const command of ['plugin:window|show', 'plugin:window|unminimize', 'plugin:window|set_focus']) {
      await bridge.invoke(command, { label: 'main' }).catch(() => undefined);
    }
  } catch {
    // Nothing to bring forward.
  }
}
