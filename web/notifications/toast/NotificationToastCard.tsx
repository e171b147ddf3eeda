// An ordinary toast card: who or which organisation, the excerpt, the count line, a close
// button, and the bar that shows how long it stays.
import { XIcon } from 'lucide-react';
import { EmojiText } from '../../app/emoji/EmojiText';
import { toPersianDigits } from '../../app/format/digits';
import { cn } from '../../app/kit/cn';
import { cardTitle, offersAction, showsCountLine } from '../cards/card-texts';
import { notificationCardMessages as messages } from '../cards/messages';
import { PressableButton } from '../cards/pressable-button';
import { ToastAvatar } from '../cards/toast-avatar';
import { useCardLife } from './card-life';
import type { Presentation } from './toast-cards';

interface CardProps {
  presentation: Presentation;
  onOpen(): void;
  onClose(): void;
  onExpire(): void;
  reducedMotion: boolean;
}

export function NotificationToastCard({ presentation, onOpen, onClose, onExpire, reducedMotion }: CardProps) {
  const { model } = presentation;
  const title = cardTitle(model);
  const { fading, holdHandlers } = useCardLife(onExpire);
  const body = (
    <>
      <ToastAvatar model={model} />
      <div className="min-w-0 flex-1 text-start">
        <EmojiText as="p" className="block truncate text-sm font-bold" text={title} />
        {model.preview.level === 'sender-and-preview' && (
          <EmojiText as="p" className="line-clamp-2 text-sm text-muted-foreground" text={model.preview.excerpt} />
        )}
        {showsCountLine(model) && (
          <p className="text-xs text-muted-foreground">
            {toPersianDigits(model.count)}
            {messages.newNotificationsSuffix}
          </p>
        )}
      </div>
    </>
  );
  return (
    <article
      aria-label={title}
      data-presentation-id={presentation.presentationId}
      className={cn('toast-card relative flex items-start gap-3 overflow-hidden rounded-xl p-3 text-popover-foreground', fading && !reducedMotion && 'toast-card-fading')}
      {...holdHandlers}
    >
      {offersAction(model, 'open-target') ? (
        <button type="button" className="flex min-w-0 flex-1 cursor-pointer items-start gap-3 rounded-md outline-none focus-visible:ring-2 focus-visible:ring-ring/50" onClick={onOpen}>
          {body}
        </button>
      ) : (
        <div className="flex min-w-0 flex-1 items-start gap-3">{body}</div>
      )}
      <PressableButton variant="ghost" size="icon" ripple className="size-7 shrink-0" aria-label={messages.close} onClick={onClose}>
        <XIcon aria-hidden />
      </PressableButton>
      <span aria-hidden className="toast-countdown absolute inset-x-0 bottom-0 h-0.5 bg-primary/60" />
    </article>
  );
}
