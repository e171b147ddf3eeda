// The browser's media devices, one entry per physical device, refreshed when devices change.
import { useEffect, useState } from 'react';
import { groupDevices, type DeviceLists } from '../room/device-list';

const EMPTY: DeviceLists = { audioinput: [], videoinput: [], audiooutput: [] };

export function useMediaDeviceList(): DeviceLists {
  const [lists, setLists] = useState<DeviceLists>(EMPTY);
  useEffect(() => {
    const devices = typeof navigator !== 'undefined' ? navigator.mediaDevices : undefined;
    if (!devices?.enumerateDevices) return;
    let live = true;
    const read = () =>
      devices.enumerateDevices().then(
        (found) => {
          if (live) setLists(groupDevices(found));
        },
        () => undefined,
      );
    void read();
    devices.addEventListener?.('devicechange', read);
    return () => {
      live = false;
      devices.removeEventListener?.('devicechange', read);
    };
  }, []);
  return lists;
}

export function canChooseAudioOutput(): boolean {
  return typeof HTMLMediaElement !== 'undefined' && 'setSinkId' in HTMLMediaElement.prototype;
}

export function canCaptureScreen(): boolean {
  return typeof navigator !== 'undefined' && typeof navigator.mediaDevices?.getDisplayMedia === 'function';
}
