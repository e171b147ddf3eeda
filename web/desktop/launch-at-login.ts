// Launch at login through the host's autostart commands.
import { hostBridge } from './host-bridge';

function bridge() {
  const host = hostBridge();
  if (!host) throw new Error('The desktop host is not available');
  return host;
}

export async function isLaunchAtLoginEnabled(): Promise<boolean> {
  const answer = await bridge().invoke('plugin:autostart|is_enabled');
  if (typeof answer !== 'boolean') throw new Error('invalid autostart response');
  return answer;
}

export async function setLaunchAtLogin(enabled: boolean): Promise<void> {
  await bridge().invoke(enabled ? 'plugin:autostart|enable' : 'plugin:autostart|disable');
}
