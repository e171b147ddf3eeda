import { cn } from './cn';
import { kitMessages } from './messages';

export const LOADER_DOT_COUNT = 9;
export const LOADER_DOT_STAGGER_S = 0.14;

export type PageLoaderProps = {
  title?: string;
  /** Lays the loader over the page on a blurred, mostly opaque background. */
  backdrop?: boolean;
  className?: string;
};

/** A full-height loader: a 3-by-3 grid of dots pulsing one after another. */
export function PageLoader({ title, backdrop = false, className }: PageLoaderProps) {
  return (
    <div
      role="status"
      aria-label={title ?? kitMessages.loading}
      className={cn(
        'flex h-full min-h-[50vh] w-full flex-col items-center justify-center gap-4',
        backdrop && 'fixed inset-0 z-50 min-h-0 bg-background/80 backdrop-blur-sm',
        className,
      )}
    >
      <div className="grid grid-cols-3 gap-1.5" aria-hidden="true">
        {Array.from({ length: LOADER_DOT_COUNT }, (_, index) => (
          <span
            key={index}
            className="size-2 rounded-full bg-primary animate-loader-dot motion-reduce:animate-loader-dot-fade"
            style={{ animationDelay: `${Math.round(index * LOADER_DOT_STAGGER_S * 100) / 100}s` }}
          />
        ))}
      </div>
      {title && <p className="text-sm text-muted-foreground">{title}</p>}
    </div>
  );
}
