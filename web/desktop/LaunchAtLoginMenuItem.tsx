// The user menu's launch-at-login item: a switch that follows the host's autostart setting.
// While a call to the host runs the switch is disabled; after a change it shows what the system
// then reports, so a change the system refused or altered is never shown as made.
import { useEffect, useRef, useState } from 'react';
import { DropdownMenuItem } from '../app/kit/dropdown-menu';
import { Switch } from '../app/kit/switch';
import { isLaunchAtLoginEnabled, setLaunchAtLogin } from './launch-at-login';

export function LaunchAtLoginMenuItem({ label }: { label: string }) {
  const [enabled, setEnabled] = useState(false);
  const [busy, setBusy] = useState(true);
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    isLaunchAtLoginEnabled()
      .then((value) => live.current && setEnabled(value))
      .catch((error: unknown) => console.error('Failed to read launch at login:', error))
      .finally(() => live.current && setBusy(false));
    return () => {
      live.current = false;
    };
  }, []);

  const toggle = async () => {
    if (busy) return;
    setBusy(true);
    try {
      await setLaunchAtLogin(!(await isLaunchAtLoginEnabled()));
    } catch (error) {
      console.error('Failed to change launch at login:', error);
    }
    try {
      const now = await isLaunchAtLoginEnabled();
      if (live.current) setEnabled(now);
    } catch (error) {
      console.error('Failed to read launch at login:', error);
    } finally {
      if (live.current) setBusy(false);
    }
  };

  return (
    <DropdownMenuItem
      onSelect={(event) => {
        // The menu stays open so the person sees the switch move.
        event.preventDefault();
        void toggle();
      }}
      className="justify-between"
    >
      <span>{label}</span>
      <Switch checked={enabled} disabled={busy} aria-label={label} tabIndex={-1} />
    </DropdownMenuItem>
  );
}
