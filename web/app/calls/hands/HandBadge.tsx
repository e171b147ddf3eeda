// The raised-hand badge at a tile's top start corner; for moderators a button that lowers it.
import { IconHandStop } from '@tabler/icons-react';
import { useReducedMotion } from 'motion/react';
import { useEffect, useState } from 'react';
import { cn } from '../../kit/cn';
import { callMessages } from '../messages';

export interface HandBadgeProps {
  isLocal: boolean;
  name: string;
  compact: boolean;
  onLower?: () => void;
}

export function HandBadge({ isLocal, name, compact, onLower }: HandBadgeProps) {
  const reduced = useReducedMotion();
  const [open, setOpen] = useState(Boolean(reduced));
  useEffect(() => {
    if (reduced) return setOpen(true);
    const frame = requestAnimationFrame(() => setOpen(true));
    return () => cancelAnimationFrame(frame);
  }, [reduced]);
  const label = isLocal ? callMessages.you : name;
  const className = cn(
    'absolute start-2 top-2 z-10 flex items-center gap-1 rounded-full bg-primary text-primary-foreground shadow',
    compact ? 'px-1.5 py-0.5 text-[11px]' : 'px-2 py-1 text-xs',
  );
  const content = (
    <>
      <IconHandStop aria-hidden className={compact ? 'size-3' : 'size-3.5'} />
      <span
        aria-hidden
        className="max-w-0 overflow-hidden whitespace-nowrap transition-[max-width] duration-200 data-[open]:max-w-[8rem]"
        data-open={open || undefined}
      >
        {label}
      </span>
    </>
  );
  if (onLower) {
    return (
      <button type="button" data-testid="raised-hand" className={className} aria-label={isLocal ? callMessages.lowerYourHand : callMessages.lowerHandOf(name)} onClick={onLower}>
        {content}
      </button>
    );
  }
  return (
    <span data-testid="raised-hand" role="img" className={className} aria-label={isLocal ? callMessages.youRaisedHand : callMessages.raisedHandOf(name)}>
      {content}
    </span>
  );
}
