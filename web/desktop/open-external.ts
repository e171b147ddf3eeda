// Opens an address outside the application: the system's handler in the desktop host, a new
// tab in a browser. Callers log a failure and do not wait for it.
import { hostBridge } from './host-bridge';

export async function openExternal(url: string): Promise<void> {
  const bridge = hostBridge();
  if (bridge) {
    // The host's opener scope admits only mailto:, tel:, http: and https:.
    await bridge.invoke('plugin:opener|open_url', { url });
    return;
  }
  window.open(url, '_blank', 'noopener,noreferrer');
}
