import { Progress as ProgressPrimitive } from '@base-ui/react/progress';
import type { ComponentProps } from 'react';
import { cn } from './cn';

export type ProgressProps = Omit<ComponentProps<typeof ProgressPrimitive.Root>, 'value' | 'className'> & {
  /** 0 to 100; a missing value shows an indeterminate sweep. */
  value?: number | null;
  className?: string;
  indicatorClassName?: string;
};

function clampPercent(value: number | null | undefined): number | null {
  if (value === null || value === undefined || Number.isNaN(value)) return null;
  return Math.min(100, Math.max(0, value));
}

export function Progress({ className, indicatorClassName, value, ...props }: ProgressProps) {
  const percent = clampPercent(value);
  return (
    <ProgressPrimitive.Root data-slot="progress" value={percent} className={cn('w-full', className)} {...props}>
      <ProgressPrimitive.Track className="relative h-2 w-full overflow-hidden rounded-full bg-primary/20">
        <ProgressPrimitive.Indicator
          data-slot="progress-indicator"
          className={cn(
            'absolute inset-y-0 rounded-full bg-primary transition-[width]',
            percent === null && 'start-0 w-1/3 animate-progress-sweep',
            indicatorClassName,
          )}
        />
      </ProgressPrimitive.Track>
    </ProgressPrimitive.Root>
  );
}
