// One entry per physical device: the same device listed under several ids (default,
// communications, the same group) becomes aliases of its first entry.
import type { MediaKind } from './call-room';

export interface DeviceEntry {
  id: string;
  name: string;
  aliases: string[];
}

export type DeviceLists = Record<MediaKind, DeviceEntry[]>;

const ROLE_PREFIX = /^(default|communications)\s*-\s*/i;
const USB_SUFFIX = /\s*\(\s*[0-9a-f]{4}\s*:\s*[0-9a-f]{4}\s*\)\s*$/i;

export function cleanDeviceLabel(label: string): string {
  return label.replace(ROLE_PREFIX, '').replace(USB_SUFFIX, '').trim();
}

export function groupDevices(devices: readonly Pick<MediaDeviceInfo, 'deviceId' | 'groupId' | 'kind' | 'label'>[]): DeviceLists {
  const lists: DeviceLists = { audioinput: [], videoinput: [], audiooutput: [] };
  const keysByKind: Record<MediaKind, Map<string, DeviceEntry>> = { audioinput: new Map(), videoinput: new Map(), audiooutput: new Map() };
  for (const device of devices) {
    if (!device.deviceId || !(device.kind in lists)) continue;
    const kind = device.kind as MediaKind;
    const name = cleanDeviceLabel(device.label);
    const keys = [device.groupId ? `group:${device.groupId}` : null, name ? `name:${name.toLowerCase()}` : null].filter((key): key is string => key !== null);
    const known = keysByKind[kind];
    let entry = keys.map((key) => known.get(key)).find((found) => found !== undefined);
    if (entry) {
      if (entry.id !== device.deviceId && !entry.aliases.includes(device.deviceId)) entry.aliases.push(device.deviceId);
    } else {
      entry = { id: device.deviceId, name, aliases: [] };
      lists[kind].push(entry);
    }
    for (const key of keys) known.set(key, entry);
  }
  return lists;
}

export function entryForDevice(entries: readonly DeviceEntry[], deviceId: string | undefined): DeviceEntry | undefined {
  if (!deviceId) return undefined;
  return entries.find((entry) => entry.id === deviceId || entry.aliases.includes(deviceId));
}
