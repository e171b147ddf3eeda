// Brings the main window forward: shown, restored from the taskbar, focused. Each step may fail
// on its own (a window manager that refuses focus) without keeping the others from running.
import { hostBridge, type HostBridge } from './host-bridge';

const MAIN_WINDOW = 'main';
const STEPS = ['plugin:window|show', 'plugin:window|unminimize', 'plugin:window|set_focus'] as const;

export async function focusMainWindow(host: HostBridge | undefined = hostBridge()): Promise<void> {
  if (!host) return;
  try {
    const labels = await host.invoke('plugin:window|get_all_windows');
    if (!Array.isArray(labels) || !labels.includes(MAIN_WINDOW)) return;
    for (const step of STEPS) await host.invoke(step, { label: MAIN_WINDOW }).catch(() => undefined);
  } catch {
    // Nothing to bring forward.
  }
}
