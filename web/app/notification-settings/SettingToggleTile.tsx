// A switch with its title, description and icon; the whole tile is the switch's label.
import { useId, type ReactNode } from 'react';
import { cn } from '../kit/cn';
import { Switch } from '../kit/switch';

export interface SettingToggleTileProps {
  checked: boolean;
  title: string;
  description: string;
  icon: ReactNode;
  switchLabel: string;
  onCheckedChange(checked: boolean): void;
}

export function SettingToggleTile({ checked, title, description, icon, switchLabel, onCheckedChange }: SettingToggleTileProps) {
  const id = useId();
  return (
    <label htmlFor={id} data-slot="setting-toggle-tile" className="flex cursor-pointer items-start gap-3 rounded-lg border bg-card p-4">
      <span
        aria-hidden="true"
        data-on={checked || undefined}
        className={cn(
          'flex size-9 shrink-0 items-center justify-center rounded-md bg-muted text-muted-foreground [&>svg]:size-5',
          checked && 'bg-primary/10 text-primary',
        )}
      >
        {icon}
      </span>
      <span className="flex min-w-0 flex-1 flex-col gap-1">
        <span className="text-sm font-medium">{title}</span>
        <span className="text-xs text-muted-foreground">{description}</span>
      </span>
      <Switch id={id} checked={checked} aria-label={switchLabel} onCheckedChange={onCheckedChange} />
    </label>
  );
}
