// Switches a device, retrying a busy device once and then accepting a near match; when all fails
// the device that was in use is put back and the first failure is reported.
import type { CallRoom, MediaKind } from './call-room';

export const BUSY_RETRY_MS = 250;
const BUSY_FAILURES = new Set(['NotReadableError', 'AbortError', 'TrackStartError']);

const failureName = (error: unknown) => (error instanceof Error || error instanceof DOMException ? error.name : '');
const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export async function switchDeviceWithFallback(room: Pick<CallRoom, 'snapshot' | 'switchActiveDevice'>, kind: MediaKind, deviceId: string): Promise<void> {
  const previous = room.snapshot().activeDevices[kind];
  if (previous === deviceId) return;
  let firstFailure: unknown;
  try {
    await room.switchActiveDevice(kind, deviceId, true);
    return;
  } catch (error) {
    firstFailure = error;
  }
  if (BUSY_FAILURES.has(failureName(firstFailure))) {
    await wait(BUSY_RETRY_MS);
    try {
      await room.switchActiveDevice(kind, deviceId, true);
      return;
    } catch {
      // falls through to the near match
    }
  }
  try {
    await room.switchActiveDevice(kind, deviceId, false);
    return;
  } catch {
    await room.switchActiveDevice(kind, previous ?? 'default', false).catch(() => undefined);
    throw firstFailure;
  }
}
