// The floating card that offers a newer desktop release. It stays up while the release installs,
// with a spinner title and a progress bar in place of the button, so the person sees the install
// under way until the shell ends the process.
import { IconLoader2, IconRefresh, IconX } from '@tabler/icons-react';
import { AnimatePresence, motion, useReducedMotion } from 'motion/react';
import { isDesktopHost } from '../app/runtime/environment';
import { Button } from '../app/kit/button';
import { useDesktopUpdate } from './desktop-update-store';
import { desktopUpdateMessages as text } from './update-messages';

const SPRING = { type: 'spring', stiffness: 420, damping: 32 } as const;

export function DesktopUpdateCard() {
  if (!isDesktopHost()) return null;
  return <UpdateCard />;
}

function UpdateCard() {
  const { cardOpen, installing, installPhase, errorMessage, install, dismissCard } = useDesktopUpdate();
  const reduced = useReducedMotion();
  const away = reduced ? { opacity: 0 } : { opacity: 0, x: -16, scale: 0.98 };
  return (
    <AnimatePresence>
      {cardOpen && (
        <motion.aside
          role="dialog"
          aria-label={text.cardLabel}
          dir="rtl"
          data-slot="desktop-update-card"
          initial={away}
          animate={{ opacity: 1, x: 0, scale: 1 }}
          exit={reduced ? { opacity: 0 } : { opacity: 0, x: -12, scale: 0.98 }}
          transition={SPRING}
          className="fixed bottom-4 left-4 z-[200] flex w-[min(17.5rem,calc(100vw-2rem))] flex-col gap-3 rounded-xl border bg-popover p-4 text-popover-foreground shadow-lg"
        >
          <div className="flex items-center gap-2">
            {installing ? <IconLoader2 className="size-5 animate-spin text-primary" aria-hidden /> : <IconRefresh className="size-5 text-primary" aria-hidden />}
            <h2 className="flex-1 text-sm font-semibold">{installing ? text.installingTitle : text.title}</h2>
            <Button variant="ghost" size="icon" className="size-7" aria-label={text.close} disabled={installing} onClick={dismissCard}>
              <IconX aria-hidden />
            </Button>
          </div>
          {installPhase === 'error' && errorMessage && <p className="text-xs text-destructive">{errorMessage}</p>}
          {installing ? (
            <div className="h-1 overflow-hidden rounded-full bg-muted" role="progressbar" aria-label={text.installingTitle}>
              <div className="h-full origin-right animate-update-progress rounded-full bg-primary motion-reduce:animate-update-progress-reduced" />
            </div>
          ) : (
            <Button onClick={() => void install()}>{text.install}</Button>
          )}
        </motion.aside>
      )}
    </AnimatePresence>
  );
}
