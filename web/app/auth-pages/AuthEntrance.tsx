// Each block of the sign-in pages fades in while sliding up by 1rem, unless the person asked
// for reduced motion.
import { motion, useReducedMotion } from 'motion/react';
import type { ReactNode } from 'react';

export const ENTRANCE_DURATION_S = 0.5;

export function AuthEntrance({ delayMs = 0, className, children }: { delayMs?: number; className?: string; children: ReactNode }) {
  const reduced = useReducedMotion();
  if (reduced) return <div className={className}>{children}</div>;
  return (
    <motion.div
      className={className}
      initial={{ opacity: 0, y: '1rem' }}
      animate={{ opacity: 1, y: 0 }}
      transition={{ duration: ENTRANCE_DURATION_S, ease: 'easeOut', delay: delayMs / 1000 }}
    >
      {children}
    </motion.div>
  );
}
