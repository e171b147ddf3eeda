// The speaking visuals: rings around an avatar, or an outline inside a tile.
import type { ReactNode } from 'react';
import { cn } from '../../kit/cn';

export function SpeakingAvatar({ speaking, children }: { speaking: boolean; children: ReactNode }) {
  return (
    <span className="relative inline-grid place-items-center" data-speaking={speaking || undefined}>
      {speaking && (
        <>
          <span aria-hidden className="call-speaking-ring absolute inset-0 rounded-full border-2 border-primary" />
          <span aria-hidden className="call-speaking-ring call-speaking-ring-late absolute inset-0 rounded-full border-2 border-primary" />
          <span aria-hidden className="call-speaking-core absolute inset-0 rounded-full bg-primary/25" />
        </>
      )}
      <span className="relative">{children}</span>
    </span>
  );
}

export function SpeakingOutline({ speaking }: { speaking: boolean }) {
  return speaking ? <span aria-hidden className={cn('call-speaking-outline pointer-events-none absolute inset-0 rounded-[inherit] border-2 border-primary')} /> : null;
}
