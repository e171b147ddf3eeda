import { Progress as ProgressPrimitive } from '@base-ui/react/progress';
import { cn } from './cn';

export type ProgressRingProps = {
  /** 0 to 1. */
  progress?: number;
  size?: number;
  stroke?: number;
  indeterminate?: boolean;
  label?: string;
  className?: string;
};

/** The share as a whole percentage, or null for an indeterminate ring. */
export function ringPercent(progress: number | undefined, indeterminate: boolean): number | null {
  if (indeterminate) return null;
  const share = typeof progress === 'number' && Number.isFinite(progress) ? progress : 0;
  return Math.round(Math.min(1, Math.max(0, share)) * 100);
}

export function ProgressRing({ progress, size = 44, stroke = 3, indeterminate = false, label, className }: ProgressRingProps) {
  const percent = ringPercent(progress, indeterminate);
  const radius = Math.max(0, (size - stroke) / 2);
  const circumference = 2 * Math.PI * radius;
  const arc = percent === null ? circumference / 4 : (circumference * percent) / 100;
  return (
    <ProgressPrimitive.Root
      value={percent}
      aria-label={label}
      className={cn('relative inline-flex shrink-0', className)}
      style={{ width: size, height: size }}
    >
      <svg
        width={size}
        height={size}
        viewBox={`0 0 ${size} ${size}`}
        aria-hidden="true"
        className={cn('-rotate-90', percent === null && 'animate-spin')}
      >
        <circle cx={size / 2} cy={size / 2} r={radius} fill="none" strokeWidth={stroke} className="stroke-primary/20" />
        <circle
          cx={size / 2}
          cy={size / 2}
          r={radius}
          fill="none"
          strokeWidth={stroke}
          strokeLinecap="round"
          strokeDasharray={`${arc} ${circumference}`}
          className="stroke-primary transition-[stroke-dasharray] duration-300"
        />
      </svg>
    </ProgressPrimitive.Root>
  );
}
