// The emotes rising from the bottom start corner of their container, each with its burst.
import { AnimatePresence, motion, useReducedMotion } from 'motion/react';
import { memo } from 'react';
import { EmojiRenderer } from '../../emoji/EmojiRenderer';
import { cn } from '../../kit/cn';
import { emoteParticles, type LiveEmote } from './emote-rules';

const EASE = [0.16, 1, 0.3, 1] as const;

export interface EmoteLayerProps {
  emotes: readonly LiveEmote[];
  nameFor?: (identity: string) => string;
  className?: string;
}

const NamePlate = ({ name }: { name: string }) => (
  <span className="mt-1 block max-w-[6rem] truncate rounded-md bg-[var(--call-stage-plate)] px-1.5 text-[11px]">{name}</span>
);

const Burst = memo(function Burst({ emote }: { emote: LiveEmote }) {
  return (
    <>
      {emoteParticles(emote.id).map((particle, index) => (
        <motion.span
          key={index}
          data-testid="emote-particle"
          className="absolute start-1/2 top-1/2"
          initial={{ opacity: 0, x: 0, y: 0, scale: 0.3, rotate: 0 }}
          animate={{ opacity: [0, 1, 1, 0], x: [0, particle.x], y: [0, particle.y], scale: [0.3, 1.15, 1, 0.8], rotate: [0, particle.rotate] }}
          transition={{ duration: particle.duration, delay: particle.delay, times: [0, 0.1, 0.65, 1], ease: EASE }}
        >
          <EmojiRenderer emoji={emote.emoji} size={particle.size} decorative />
        </motion.span>
      ))}
    </>
  );
});

export function EmoteLayer({ emotes, nameFor, className }: EmoteLayerProps) {
  const reduced = useReducedMotion();
  return (
    <div aria-hidden data-testid="emote-layer" className={cn('pointer-events-none absolute bottom-0 start-0 size-0', className)}>
      <AnimatePresence>
        {emotes.map((emote) => (
          <motion.div
            key={emote.id}
            data-testid="emote"
            data-emoji={emote.emoji}
            className="absolute bottom-0 start-0 flex flex-col items-center"
            initial={{ opacity: 0, y: 0 }}
            animate={reduced ? { opacity: 1 } : { opacity: [0, 1, 1, 0], y: [0, -80] }}
            exit={{ opacity: 0 }}
            transition={reduced ? { duration: 0.2 } : { duration: 2.7, times: [0, 0.08, 0.82, 1], ease: EASE }}
          >
            <span data-testid="emote-anchor" className="relative">
              <EmojiRenderer emoji={emote.emoji} size={32} decorative />
              {!reduced && <Burst emote={emote} />}
            </span>
            {nameFor && <NamePlate name={nameFor(emote.identity)} />}
          </motion.div>
        ))}
      </AnimatePresence>
    </div>
  );
}
