// A circular control of the call bar, named by its label.
import type { ReactNode } from 'react';
import { cn } from '../../kit/cn';
import { Tooltip, TooltipContent, TooltipTrigger } from '../../kit/tooltip';

export interface CallControlButtonProps {
  label: string;
  active: boolean;
  size?: 'md' | 'lg';
  onClick(): void;
  pending?: boolean;
  disabled?: boolean;
  pressed?: boolean;
  tone?: 'default' | 'danger';
  children: ReactNode;
}

export function CallControlButton({ label, active, size = 'md', onClick, pending = false, disabled = false, pressed, tone = 'default', children }: CallControlButtonProps) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <button
          type="button"
          aria-label={label}
          aria-pressed={pressed ?? active}
          aria-busy={pending || undefined}
          disabled={pending || disabled}
          onClick={onClick}
          className={cn(
            'grid shrink-0 place-items-center rounded-full transition-colors disabled:opacity-50',
            size === 'lg' ? 'size-12' : 'size-10',
            active
              ? 'bg-[var(--call-stage-ink)] text-[var(--call-stage)]'
              : tone === 'danger'
                ? 'bg-destructive/15 text-destructive hover:bg-destructive/25'
                : 'text-[var(--call-stage-ink)] hover:bg-[var(--call-stage-plate)]',
          )}
        >
          {children}
        </button>
      </TooltipTrigger>
      <TooltipContent>{label}</TooltipContent>
    </Tooltip>
  );
}
