// The user menu's update item, shown only while an update is available.
import { DropdownMenuItem } from '../app/kit/dropdown-menu';
import { useDesktopUpdate } from './desktop-update-store';

export interface DesktopUpdateMenuItemProps {
  updateLabel: (version: string) => string;
  installingLabel: string;
}

export function DesktopUpdateMenuItem({ updateLabel, installingLabel }: DesktopUpdateMenuItemProps) {
  const { updateAvailable, version, installing, install } = useDesktopUpdate();
  if (!updateAvailable) return null;
  return (
    <DropdownMenuItem
      disabled={installing}
      onSelect={() => {
        void install().catch((error: unknown) => console.error('Desktop update failed:', error));
      }}
    >
      {installing ? installingLabel : updateLabel(version ?? '')}
    </DropdownMenuItem>
  );
}
