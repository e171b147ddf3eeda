// Whether the system lets this program record the screen; only the desktop host can say no.
import { hostBridge } from '../../../desktop/host-bridge';

export async function requestScreenShareAccess(): Promise<boolean> {
  const bridge = hostBridge();
  if (!bridge) return true;
  try {
    const reply = (await bridge.invoke('request_os_screen_share_access')) as { screen?: unknown } | null;
    return reply?.screen !== false;
  } catch {
    return true;
  }
}
