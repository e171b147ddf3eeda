// The pinned-messages bar above the list and the panel listing every pin.
import { useAtom } from 'jotai';
import { ListIcon, PinOffIcon } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import type { ChatConversation, ChatMessage } from '../../contracts/chat';
import { EntityAvatar } from '../../avatars/EntityAvatar';
import { formatFaClock, formatFaDayLabel, isSameCalendarDay } from '../../format/dates';
import { toPersianDigits } from '../../format/digits';
import { Button } from '../../kit/button';
import { cn } from '../../kit/cn';
import { ConfirmDialog } from '../../kit/confirm-dialog';
import { Sheet, SheetContent, SheetDescription, SheetHeader, SheetTitle } from '../../kit/sheet';
import { pinsPanelOpenAtom } from '../atoms';
import { messagePreview } from '../list/message-preview';
import { previousPinIndex } from '../message-rules';
import { chatPageMessages as text } from '../messages';
import { useTogglePin } from '../mutations';
import { usePinnedMessages } from '../queries';

export const BAR_PREVIEW_LIMIT = 160;
export const PANEL_PREVIEW_LIMIT = 400;
const cut = (value: string, limit: number) => (value.length > limit ? `${value.slice(0, limit)}…` : value);

export function pinLabel(index: number, total: number): string {
  return total > 1 ? text.pinnedNumbered(toPersianDigits(index + 1)) : text.pinnedOne;
}

export function PinnedMessagesBar({ conversationId, onJump }: { conversationId: string; onJump: (messageId: string) => void }) {
  const { pins } = usePinnedMessages(conversationId);
  const [, setPanelOpen] = useAtom(pinsPanelOpenAtom);
  const [shown, setShown] = useState<number | null>(null);
  const newestIndex = pins.length - 1;
  const index = shown !== null && shown < pins.length ? shown : newestIndex;
  useEffect(() => setShown(null), [conversationId]);
  const pin = pins[index];
  if (!pin) return null;
  const label = pinLabel(index, pins.length);
  return (
    <div data-slot="pinned-bar" className="flex items-center gap-2 border-b bg-background/80 px-3 py-1.5">
      <div className="flex h-8 w-0.5 flex-col gap-0.5 overflow-hidden" aria-hidden>
        {pins.slice(Math.max(0, index - 5), index + 1).map((entry) => (
          <span key={entry.id} className={cn('flex-1 rounded bg-sky-300', entry.id === pin.id && 'bg-sky-600')} />
        ))}
      </div>
      <button
        type="button"
        aria-label={text.goTo(label)}
        className="min-w-0 flex-1 text-start"
        onClick={() => {
          onJump(pin.id);
          if (pins.length > 1) setShown(previousPinIndex(index, pins.length));
        }}
      >
        <div key={pin.id} className="motion-safe:animate-in motion-safe:slide-in-from-bottom-2 motion-reduce:animate-in motion-reduce:fade-in">
          <div className="text-xs font-medium text-sky-700 dark:text-sky-300">{label}</div>
          <div className="truncate text-sm">{cut(messagePreview(pin), BAR_PREVIEW_LIMIT)}</div>
        </div>
      </button>
      <Button size="icon" variant="ghost" aria-label={text.allPins} title={text.allPins} onClick={() => setPanelOpen(true)}>
        <ListIcon />
      </Button>
    </div>
  );
}

interface PanelProps {
  conversation: ChatConversation;
  userId: string;
  names: ReadonlyMap<string, string>;
  canAdminister: boolean;
  onJump: (messageId: string) => void;
}

export function PinnedMessagesPanel({ conversation, userId, names, canAdminister, onJump }: PanelProps) {
  const [open, setOpen] = useAtom(pinsPanelOpenAtom);
  const { pins } = usePinnedMessages(conversation.id);
  const togglePin = useTogglePin();
  const [confirming, setConfirming] = useState(false);
  const end = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (open) requestAnimationFrame(() => end.current?.scrollIntoView());
  }, [open]);
  useEffect(() => {
    if (open && pins.length === 0) setOpen(false);
  }, [open, pins.length, setOpen]);
  const unpin = (message: ChatMessage) => togglePin.mutate({ conversationId: conversation.id, messageId: message.id, isPinned: true });
  const count = toPersianDigits(pins.length);
  return (
    <Sheet open={open} onOpenChange={setOpen}>
      <SheetContent side="left" className="flex w-full flex-col sm:max-w-[420px]" data-slot="pins-panel">
        <SheetHeader>
          <SheetTitle>{text.pinsTitle(count)}</SheetTitle>
          <SheetDescription className="sr-only">{text.pinsDescription}</SheetDescription>
        </SheetHeader>
        <div className="min-h-0 flex-1 overflow-y-auto px-4">
          {pins.map((pin, index) => (
            <div key={pin.id}>
              {(index === 0 || !isSameCalendarDay(pins[index - 1]!.createdAt, pin.createdAt)) && (
                <div className="py-2 text-center text-xs text-muted-foreground">{formatFaDayLabel(pin.createdAt)}</div>
              )}
              <div className="flex items-start gap-2 rounded-md p-2 hover:bg-accent">
                <button type="button" data-pin-id={pin.id} className="flex min-w-0 flex-1 items-start gap-2 text-start" onClick={() => onJump(pin.id)}>
                  <EntityAvatar seed={pin.senderId} className="size-8" presenceMode="hidden" />
                  <span className="min-w-0 flex-1">
                    <span className="flex gap-2 text-xs">
                      <span className="font-medium">{pin.senderId === userId ? text.you : names.get(pin.senderId) ?? ''}</span>
                      <span className="text-muted-foreground">{formatFaClock(pin.createdAt)}</span>
                      <span className="text-muted-foreground">#{toPersianDigits(index + 1)}</span>
                    </span>
                    <span className="line-clamp-4 text-sm">{cut(messagePreview(pin), PANEL_PREVIEW_LIMIT)}</span>
                  </span>
                </button>
                {canAdminister && (
                  <Button size="icon" variant="ghost" aria-label={text.unpinOne(toPersianDigits(index + 1))} onClick={() => unpin(pin)}>
                    <PinOffIcon />
                  </Button>
                )}
              </div>
            </div>
          ))}
          <div ref={end} />
        </div>
        {canAdminister && pins.length > 0 && (
          <div className="border-t p-3">
            <Button variant="outline" className="w-full" onClick={() => setConfirming(true)}>
              {text.unpinAll(count)}
            </Button>
          </div>
        )}
        <ConfirmDialog
          open={confirming}
          title={text.unpinAllTitle}
          description={text.unpinAllText(count)}
          confirmLabel={text.unpinConfirm}
          cancelLabel={text.cancel}
          onClose={() => setConfirming(false)}
          onConfirm={() => {
            for (const pin of pins) unpin(pin);
            setConfirming(false);
            setOpen(false);
          }}
        />
      </SheetContent>
    </Sheet>
  );
}
