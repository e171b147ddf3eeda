// The toast window: shows what the service window tells it, sizes its window around the card
// stack, and reports clicks and closings back.
import { AnimatePresence, motion, useReducedMotion } from 'motion/react';
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { NotificationActionType } from '../../app/contracts/notifications/actions';
import { DismissAllButton } from '../cards/dismiss-all-button';
import { notificationCardMessages as messages } from '../cards/messages';
import { NotificationToastCard } from './NotificationToastCard';
import { RingToastCard } from './RingToastCard';
import type { ToastChannel } from './toast-channel';
import { isOnScreen, NO_CARDS, putOnScreen, takeOff, type Presentation, type ToastCards } from './toast-cards';
import type { ToastWindowFitter } from './toast-window-fitter';

const EXIT = { opacity: 0, transition: { duration: 0.18, ease: 'easeOut' } } as const;
const GONE = { opacity: 0, transition: { duration: 0 } } as const;

export function applyTheme(theme: 'dark' | 'light'): void {
  document.documentElement.classList.toggle('dark', theme === 'dark');
}

interface ToastAppProps {
  channel: ToastChannel;
  fitter: ToastWindowFitter;
}

export function ToastApp({ channel, fitter }: ToastAppProps) {
  const [cards, setCards] = useState<ToastCards>(NO_CARDS);
  // What is on screen as of the last message, so each message builds on the one before.
  const shown = useRef<ToastCards>(NO_CARDS);
  const reducedMotion = useReducedMotion() ?? false;
  // Cards that leave without the exit animation, by presentation id.
  const [instant] = useState(() => new Set<string>());
  const stack = useRef<HTMLDivElement>(null);

  const show = useCallback((next: ToastCards) => {
    shown.current = next;
    setCards(next);
  }, []);

  useEffect(() => {
    let mounted = true;
    let stop: (() => void) | null = null;
    channel
      .listen((message) => {
        if (!mounted) return;
        switch (message.type) {
          case 'present':
          case 'update': {
            const { cards: next, pushedOut } = putOnScreen(shown.current, { presentationId: message.presentationId, model: message.model });
            show(next);
            for (const id of pushedOut) {
              instant.add(id);
              // The service would otherwise keep a card pending that nobody can see.
              channel.send({ version: 1, type: 'dismiss', presentationId: id });
            }
            return;
          }
          case 'dismiss':
            show(takeOff(shown.current, message.presentationId));
            return;
          case 'clear':
            show(NO_CARDS);
            return;
          case 'theme':
            applyTheme(message.theme);
            return;
        }
      })
      .then(
        (unlisten) => {
          if (!mounted) return unlisten();
          stop = unlisten;
          channel.send({ version: 1, type: 'ready' });
        },
        () => channel.send({ version: 1, type: 'error', code: 'render-failed' }),
      );
    return () => {
      mounted = false;
      stop?.();
    };
  }, [channel, instant, show]);

  // Measured as each change is put in: a hidden window draws nothing, so it observes no resize
  // and would never be shown for its first card. Once shown, the observer follows the animations.
  useLayoutEffect(() => {
    if (stack.current) fitter.fit(stack.current.getBoundingClientRect().height);
  }, [cards, fitter]);
  useLayoutEffect(() => {
    const element = stack.current;
    if (!element) return;
    const observer = new ResizeObserver(() => fitter.fit(element.getBoundingClientRect().height));
    observer.observe(element);
    return () => observer.disconnect();
  }, [fitter]);

  const remove = useCallback(
    (presentationId: string, animated: boolean) => {
      // A card on its way out may still run out or be clicked: it was already reported.
      if (!isOnScreen(shown.current, presentationId)) return;
      if (!animated) instant.add(presentationId);
      show(takeOff(shown.current, presentationId));
      channel.send({ version: 1, type: 'dismiss', presentationId });
    },
    [channel, instant, show],
  );
  const act = (presentationId: string, action: NotificationActionType) => channel.send({ version: 1, type: 'action', presentationId, action });
  const dismissAll = () => {
    for (const card of shown.current.ordinary) remove(card.presentationId, false);
  };

  const placed = (presentation: Presentation, card: React.ReactNode, opaqueFromStart: boolean) => {
    const id = presentation.presentationId;
    return (
      <motion.div
        key={id}
        layout={!reducedMotion}
        initial={reducedMotion ? false : { x: 48, opacity: opaqueFromStart ? 1 : 0 }}
        animate={{ x: 0, opacity: 1 }}
        variants={{ leave: (gone: Set<string>) => (reducedMotion || gone.has(id) ? GONE : EXIT) }}
        exit="leave"
      >
        {card}
      </motion.div>
    );
  };

  return (
    <div ref={stack} className="toast-stack flex flex-col gap-2">
      <AnimatePresence initial={false} custom={instant} onExitComplete={() => instant.clear()}>
        {cards.ordinary.length >= 2 && (
          <motion.div key="dismiss-all" className="flex justify-center" exit={GONE}>
            <DismissAllButton label={messages.dismissAll} onDismissAll={dismissAll} />
          </motion.div>
        )}
        {cards.ring &&
          placed(
            cards.ring,
            <RingToastCard
              presentation={cards.ring}
              onDecline={() => act(cards.ring!.presentationId, 'decline-ring')}
              onAnswer={() => act(cards.ring!.presentationId, 'answer-ring')}
              onClose={() => remove(cards.ring!.presentationId, false)}
              onRunOut={() => remove(cards.ring!.presentationId, true)}
            />,
            false,
          )}
        {cards.ordinary.map((presentation) =>
          placed(
            presentation,
            <NotificationToastCard
              presentation={presentation}
              reducedMotion={reducedMotion}
              onOpen={() => act(presentation.presentationId, 'open-target')}
              onClose={() => remove(presentation.presentationId, false)}
              onExpire={() => remove(presentation.presentationId, false)}
            />,
            true,
          ),
        )}
      </AnimatePresence>
    </div>
  );
}
