// The user menu's launch-at-login item: a switch that follows the host's autostart setting.
// While a call to the host runs the switch is disabled; a failed change keeps the old state.
import { useEffect, useState } from 'react';
import { DropdownMenuItem } from '../app/kit/dropdown-menu';
import { Switch } from '../app/kit/switch';
import { isLaunchAtLoginEnabled, setLaunchAtLogin } from './launch-at-login';

export function LaunchAtLoginMenuItem({ label }: { label: string }) {
  const [enabled, setEnabled] = useState(false);
  const [busy, setBusy] = useState(true);

  useEffect(() => {
    let live = true;
    isLaunchAtLoginEnabled()
      .then((value) => live && setEnabled(value))
      .catch((error: unknown) => console.error('Failed to read launch at login:', error))
      .finally(() => live && setBusy(false));
    return () => {
      live = false;
    };
  }, []);

  const toggle = async () => {
    if (busy) return;
    const next = !enabled;
    setBusy(true);
    try {
      await setLaunchAtLogin(next);
      setEnabled(next);
    } catch (error) {
      console.error('Failed to change launch at login:', error);
    } finally {
      setBusy(false);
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
