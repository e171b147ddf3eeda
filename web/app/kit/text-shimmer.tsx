import type { CSSProperties, ElementType, ReactNode } from 'react';
import { cn } from './cn';

export type TextShimmerProps = {
  children: ReactNode;
  as?: ElementType;
  /** Seconds per sweep. */
  duration?: number;
  className?: string;
};

/** Text painted with a gradient that keeps moving across it. */
export function TextShimmer({ children, as: Element = 'span', duration = 2.5, className }: TextShimmerProps) {
  return (
    <Element
      className={cn(
        'inline-block animate-text-shimmer bg-[length:200%_100%] bg-clip-text text-transparent',
        'bg-[linear-gradient(90deg,var(--color-muted-foreground)_35%,var(--color-foreground)_50%,var(--color-muted-foreground)_65%)]',
        className,
      )}
      style={{ '--shimmer-duration': `${duration}s` } as CSSProperties}
    >
      {children}
    </Element>
  );
}
