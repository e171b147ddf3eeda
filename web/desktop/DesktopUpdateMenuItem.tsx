// The user menu's first entry while the shell has found a newer release: install it, with the
// install's error under the button.
import { IconCircleArrowUp, IconLoader2 } from '@tabler/icons-react';
import type { MouseEvent } from 'react';
import { useDesktopUpdate } from './desktop-update-store';

export interface DesktopUpdateMenuItemProps {
  updateLabel: (version: string) => string;
  installingLabel: string;
}

export function DesktopUpdateMenuItem({ updateLabel, installingLabel }: DesktopUpdateMenuItemProps) {
  const { update, installing, installPhase, errorMessage, install } = useDesktopUpdate();
  if (!update) return null;
  const onClick = (event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    void install();
  };
  return (
    <div dir="rtl" className="border-t px-1 py-1" data-slot="desktop-update-item">
      <button
        type="button"
        disabled={installing}
        onClick={onClick}
        className="group relative flex w-full items-center gap-2 overflow-hidden rounded-md bg-gradient-to-l from-primary/10 to-primary/5 px-2 py-1.5 text-sm font-medium text-primary transition-[background,color] duration-500 ease-[cubic-bezier(0.22,1,0.36,1)] enabled:hover:from-primary/20 enabled:hover:to-primary/10 enabled:focus-visible:from-primary/20 disabled:opacity-70"
      >
        {installing ? <IconLoader2 className="size-4 animate-spin" aria-hidden /> : <IconCircleArrowUp className="size-4" aria-hidden />}
        <span className="transition-transform duration-500 ease-[cubic-bezier(0.22,1,0.36,1)] group-enabled:group-hover:-translate-x-0.5">
          {installing ? installingLabel : updateLabel(update.version)}
        </span>
      </button>
      {installPhase === 'error' && errorMessage && <p className="px-2 pt-1 text-xs text-destructive">{errorMessage}</p>}
    </div>
  );
}
