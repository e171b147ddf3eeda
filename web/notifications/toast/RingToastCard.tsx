// An incoming call: the caller, the seconds left, and decline and answer buttons.
import { PhoneIcon, PhoneOffIcon, XIcon } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { EmojiText } from '../../app/emoji/EmojiText';
import { toPersianDigits } from '../../app/format/digits';
import { cardTitle, offersAction, secondsLeft } from '../cards/card-texts';
import { notificationCardMessages as messages } from '../cards/messages';
import { PressableButton } from '../cards/pressable-button';
import { ToastAvatar } from '../cards/toast-avatar';
import type { Presentation } from './toast-cards';

export const RING_COUNTDOWN_REFRESH_MS = 1000;

interface RingCardProps {
  presentation: Presentation;
  onDecline(): void;
  onAnswer(): void;
  onClose(): void;
  onRunOut(): void;
}

function useSecondsLeft(expiresAt: string | undefined, onZero: () => void): number {
  const [left, setLeft] = useState(() => secondsLeft(expiresAt, Date.now()));
  const zero = useRef(onZero);
  zero.current = onZero;
  useEffect(() => {
    if (expiresAt === undefined) return;
    const tick = () => {
      const now = secondsLeft(expiresAt, Date.now());
      setLeft(now);
      if (now === 0) zero.current();
    };
    tick();
    const timer = setInterval(tick, RING_COUNTDOWN_REFRESH_MS);
    return () => clearInterval(timer);
  }, [expiresAt]);
  return left;
}

export function RingToastCard({ presentation, onDecline, onAnswer, onClose, onRunOut }: RingCardProps) {
  const { model } = presentation;
  const caller = cardTitle(model);
  const left = useSecondsLeft(model.expiresAt, onRunOut);
  return (
    <article
      aria-label={`${messages.incomingCallNamePrefix}${caller}`}
      data-presentation-id={presentation.presentationId}
      className="toast-card relative flex items-center gap-3 rounded-xl p-3 text-popover-foreground"
    >
      <ToastAvatar model={model} />
      <div className="min-w-0 flex-1 text-start">
        <p className="text-xs font-medium text-emerald-600 dark:text-emerald-400">{messages.incomingCall}</p>
        <EmojiText as="p" className="block truncate text-sm font-bold" text={caller} />
        {model.expiresAt !== undefined && (
          <p className="text-xs text-muted-foreground">
            {toPersianDigits(left)}
            {messages.secondsLeftSuffix}
          </p>
        )}
      </div>
      {offersAction(model, 'decline-ring') && (
        <PressableButton size="icon" ripple className="rounded-full bg-destructive text-white hover:bg-destructive/90" aria-label={messages.declineCall} onClick={onDecline}>
          <PhoneOffIcon aria-hidden />
        </PressableButton>
      )}
      {offersAction(model, 'answer-ring') && (
        <PressableButton size="icon" ripple className="rounded-full bg-emerald-600 text-white hover:bg-emerald-600/90" aria-label={messages.answerCall} onClick={onAnswer}>
          <PhoneIcon aria-hidden />
        </PressableButton>
      )}
      <PressableButton variant="ghost" size="icon" ripple className="size-7 shrink-0 self-start" aria-label={messages.close} onClick={onClose}>
        <XIcon aria-hidden />
      </PressableButton>
    </article>
  );
}
