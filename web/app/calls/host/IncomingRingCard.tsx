// The first waiting ring: a modal dialog, or a small card while the person is in another call.
import { IconPhone, IconPhoneOff } from '@tabler/icons-react';
import { useAtomValue, useSetAtom } from 'jotai';
import { motion, useReducedMotion } from 'motion/react';
import { Dialog as DialogPrimitive } from 'radix-ui';
import { useEffect, useState } from 'react';
import { EntityAvatar } from '../../avatars/EntityAvatar';
import { useChatSettings } from '../../chat/queries';
import { toPersianDigits } from '../../format/digits';
import { Button } from '../../kit/button';
import { cn } from '../../kit/cn';
import { overlayClassName } from '../../kit/dialog';
import { activeCallAtom, callExitNoticeAtom, callIntentAtom, incomingRingsAtom } from '../atoms';
import { primeCallJoinGesture } from '../audio/prime-gesture';
import { useRingSound } from '../audio/ring-sound';
import { callMessages } from '../messages';
import { isBusyFor, isRingAudible, RING_TICK_MS, ringSoundWanted, ringLabels, ringSecondsForScreenReader, ringSecondsLeft, withoutRingsOf, type IncomingRing } from '../ring-rules';
import { personName, useConversationById, usePeopleById } from './people';

const BUSY_ANNOUNCE_DELAY_MS = 100;
const HALO_DELAYS_S = [0, 0.63, 1.26];

export interface RingActions {
  leave(): Promise<void>;
  decline(liveRoomId: string): void;
}

function useSecondsLeft(ring: IncomingRing, onExpired: () => void): number {
  const [seconds, setSeconds] = useState(() => ringSecondsLeft(ring.expiresAt, Date.now()));
  useEffect(() => {
    const tick = () => setSeconds(ringSecondsLeft(ring.expiresAt, Date.now()));
    tick();
    const timer = setInterval(tick, RING_TICK_MS);
    return () => clearInterval(timer);
  }, [ring.expiresAt]);
  useEffect(() => {
    if (seconds === 0) onExpired();
  }, [seconds, onExpired]);
  return seconds;
}

export function IncomingRingList({ actions }: { actions: RingActions }) {
  const rings = useAtomValue(incomingRingsAtom);
  const first = rings[0];
  return first ? <IncomingRingCard key={first.liveRoomId} ring={first} actions={actions} /> : null;
}

export function IncomingRingCard({ ring, actions }: { ring: IncomingRing; actions: RingActions }) {
  const setRings = useSetAtom(incomingRingsAtom);
  const setIntent = useSetAtom(callIntentAtom);
  const setActiveCall = useSetAtom(activeCallAtom);
  const setNotice = useSetAtom(callExitNoticeAtom);
  const activeCall = useAtomValue(activeCallAtom);
  const people = usePeopleById();
  const conversation = useConversationById(ring.conversationId);
  const settings = useChatSettings().data;
  const [handled, setHandled] = useState(false);
  const [leaving, setLeaving] = useState(false);
  const [leaveFailed, setLeaveFailed] = useState(false);

  const removeRing = () => setRings((rings) => withoutRingsOf(rings, ring.liveRoomId));
  const seconds = useSecondsLeft(ring, removeRing);
  const busy = isBusyFor(ring, activeCall?.liveRoomId ?? null);
  const audible = isRingAudible(settings, conversation, Date.now());
  useRingSound(ringSoundWanted({ handled, busy, audible, secondsLeft: seconds }));

  const callerName = personName(people.get(ring.fromUserId));
  const labels = ringLabels(callerName, conversation);

  const answer = () => {
    primeCallJoinGesture();
    removeRing();
    setIntent({ conversationId: ring.conversationId, conversationName: conversation?.name ?? null, answering: true });
  };
  const decline = () => {
    setHandled(true);
    actions.decline(ring.liveRoomId);
    removeRing();
  };
  const leaveAndAnswer = async () => {
    if (leaving) return;
    setHandled(true);
    setLeaving(true);
    setLeaveFailed(false);
    try {
      await actions.leave();
    } catch {
      setLeaving(false);
      setLeaveFailed(true);
      return;
    }
    setActiveCall(null);
    setNotice(null);
    answer();
  };

  if (busy) {
    return (
      <BusyRingCard
        ring={ring}
        callerName={callerName}
        label={labels.conversationLabel}
        avatarUrl={people.get(ring.fromUserId)?.avatarUrl ?? null}
        leaving={leaving}
        leaveFailed={leaveFailed}
        onLeaveAndAnswer={() => void leaveAndAnswer()}
        onDecline={decline}
      />
    );
  }
  return (
    <RingDialog
      ring={ring}
      seconds={seconds}
      callerName={callerName}
      label={labels.conversationLabel}
      badgeSeed={labels.showConversationBadge ? ring.conversationId : null}
      badgeUrl={conversation?.avatarUrl ?? null}
      avatarUrl={people.get(ring.fromUserId)?.avatarUrl ?? null}
      onAnswer={() => {
        setHandled(true);
        answer();
      }}
      onDecline={decline}
    />
  );
}

interface RingDialogProps {
  ring: IncomingRing;
  seconds: number;
  callerName: string;
  label: string | null;
  badgeSeed: string | null;
  badgeUrl: string | null;
  avatarUrl: string | null;
  onAnswer(): void;
  onDecline(): void;
}

function RingDialog({ ring, seconds, callerName, label, badgeSeed, badgeUrl, avatarUrl, onAnswer, onDecline }: RingDialogProps) {
  const reduced = useReducedMotion();
  const visible = seconds > 0 ? callMessages.secondsLeft(toPersianDigits(seconds)) : callMessages.ringEnded;
  const spoken = seconds > 0 ? `${callMessages.lessThan}${callMessages.secondsLeft(toPersianDigits(ringSecondsForScreenReader(seconds)))}` : callMessages.ringEnded;
  return (
    <DialogPrimitive.Root open modal>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className={overlayClassName} />
        <DialogPrimitive.Content
          data-testid="incoming-ring"
          className="fixed top-1/2 left-1/2 z-50 w-[min(22rem,calc(100vw-2rem))] -translate-x-1/2 -translate-y-1/2 outline-none"
          onEscapeKeyDown={(event) => event.preventDefault()}
          onPointerDownOutside={(event) => event.preventDefault()}
          onInteractOutside={(event) => event.preventDefault()}
          onOpenAutoFocus={(event) => {
            event.preventDefault();
            document.getElementById(`answer-${ring.liveRoomId}`)?.focus();
          }}
        >
          <motion.div
            className="call-stage-surface grid justify-items-center gap-4 rounded-2xl border p-6 shadow-lg"
            initial={reduced ? false : { opacity: 0, scale: 0.9 }}
            animate={{ opacity: 1, scale: 1 }}
            transition={{ type: 'spring', stiffness: 500, damping: 30 }}
          >
            <DialogPrimitive.Title className="text-base font-semibold">{callMessages.incomingTitle}</DialogPrimitive.Title>
            <DialogPrimitive.Description className="sr-only">
              {callerName}
              {label ? callMessages.fromConversation(label) : ''}
            </DialogPrimitive.Description>
            <div className="relative grid size-28 place-items-center">
              {HALO_DELAYS_S.map((delay) => (
                <motion.span
                  key={delay}
                  aria-hidden
                  className="absolute inset-0 rounded-full bg-primary/20"
                  initial={{ scale: 1, opacity: 0.6 }}
                  animate={reduced ? { opacity: 0 } : { scale: 1.8, opacity: 0 }}
                  transition={reduced ? { duration: 0 } : { duration: 1.9, delay, repeat: Infinity, ease: 'easeOut' }}
                />
              ))}
              <EntityAvatar seed={ring.fromUserId} src={avatarUrl} className="size-24" presenceMode="hidden" />
              {badgeSeed && <EntityAvatar seed={badgeSeed} src={badgeUrl} className="absolute end-0 bottom-0 size-8 ring-2 ring-background" presenceMode="hidden" />}
            </div>
            <p className="text-lg font-semibold">{callerName}</p>
            {label && <p className="text-sm text-muted-foreground">{label}</p>}
            <p aria-hidden className="text-sm text-muted-foreground tabular-nums">
              {visible}
            </p>
            <p className="sr-only" role="timer">
              {spoken}
            </p>
            <div className="flex gap-8">
              <Button variant="destructive" className="size-14 rounded-full" aria-label={callMessages.decline} title={callMessages.decline} onClick={onDecline}>
                <IconPhoneOff className="size-6" aria-hidden />
              </Button>
              <Button
                id={`answer-${ring.liveRoomId}`}
                className="size-14 rounded-full bg-emerald-600 text-white hover:bg-emerald-600/90"
                aria-label={callMessages.answer}
                title={callMessages.answer}
                onClick={onAnswer}
              >
                <IconPhone className="size-6" aria-hidden />
              </Button>
            </div>
          </motion.div>
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}

interface BusyRingCardProps {
  ring: IncomingRing;
  callerName: string;
  label: string | null;
  avatarUrl: string | null;
  leaving: boolean;
  leaveFailed: boolean;
  onLeaveAndAnswer(): void;
  onDecline(): void;
}

function BusyRingCard({ ring, callerName, label, avatarUrl, leaving, leaveFailed, onLeaveAndAnswer, onDecline }: BusyRingCardProps) {
  const line = label ? callMessages.busyCalledFrom(callerName, label) : callMessages.busyCalled(callerName);
  const [announced, setAnnounced] = useState(false);
  useEffect(() => {
    const timer = setTimeout(() => setAnnounced(true), BUSY_ANNOUNCE_DELAY_MS);
    return () => clearTimeout(timer);
  }, []);
  return (
    <div
      data-testid="busy-ring"
      className={cn('fixed end-4 bottom-4 z-50 w-[min(22rem,calc(100vw-2rem))] rounded-xl border bg-background p-4 shadow-lg')}
    >
      <div className="flex items-start gap-3">
        <EntityAvatar seed={ring.fromUserId} src={avatarUrl} className="size-10" presenceMode="hidden" />
        <div className="grid gap-1 text-sm">
          <p className="font-medium">{line}</p>
          <p className="text-muted-foreground">{callMessages.busyQuestion}</p>
          {leaveFailed && <p className="text-destructive">{callMessages.leaveFailed}</p>}
        </div>
      </div>
      <div className="mt-3 flex justify-end gap-2">
        <Button size="sm" variant="ghost" onClick={onDecline}>
          {callMessages.no}
        </Button>
        <Button size="sm" aria-busy={leaving} disabled={leaving} onClick={onLeaveAndAnswer}>
          {leaving ? callMessages.leaving : callMessages.leaveAndAnswer}
        </Button>
      </div>
      <div role="status" className="sr-only">
        {announced ? `${line}${callMessages.busyAnnounced}` : ''}
      </div>
    </div>
  );
}
