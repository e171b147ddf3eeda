// The bar's actions and their failure texts; each runs with its own pending flag.
import { hostBridge } from '../../../desktop/host-bridge';
import { callMessages } from '../messages';
import type { CallRoom } from '../room/call-room';
import { requestScreenShareAccess } from './screen-share-access';

export class ScreenShareRefused extends Error {}

const isPickerCancel = (error: unknown) => (error instanceof Error || error instanceof DOMException) && error.name === 'NotAllowedError';

// Only a platform with a screen-recording permission of its own is blamed for a failed start.
export function screenShareFailureText(starting: boolean, error: unknown, hostHasScreenPermission: boolean): string | null {
  if (!starting) return callMessages.screenShareFailed;
  if (error instanceof ScreenShareRefused) return callMessages.screenSharePermission;
  if (isPickerCancel(error)) return null;
  return hostHasScreenPermission ? callMessages.screenSharePermission : callMessages.screenShareFailed;
}

export async function startScreenShare(room: Pick<CallRoom, 'setScreenShareEnabled'>, requestAccess = requestScreenShareAccess): Promise<void> {
  if (!(await requestAccess())) throw new ScreenShareRefused('screen recording is not allowed');
  await room.setScreenShareEnabled(true);
}

// Browsers and Linux desktops have no screen-recording permission to point to.
export function platformHasScreenPermission(inDesktopHost = hostBridge() !== undefined, userAgent = typeof navigator !== 'undefined' ? navigator.userAgent : ''): boolean {
  return inDesktopHost && /Mac OS X/.test(userAgent);
}
