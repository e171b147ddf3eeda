// The in-page card stack of the browser's notification runtime, at the bottom inline-end corner.
import { PhoneIcon, PhoneOffIcon, XIcon } from 'lucide-react';
import { useCallback, useSyncExternalStore, type MouseEvent } from 'react';
import type { NotificationActionType } from '../../app/contracts/notifications/actions';
import { toPersianDigits } from '../../app/format/digits';
import { Button } from '../../app/kit/button';
import { cn } from '../../app/kit/cn';
import { DismissAllButton } from '../cards/dismiss-all-button';
import { cardTitle, offersAction, secondsLeft } from '../cards/card-texts';
import { ToastAvatar } from '../cards/toast-avatar';
import type { PresentationHandle } from '../engine/engine-dependencies';
import type { BrowserNotificationItem, CardSource } from './browser-notification-presenter';
import { browserNotificationMessages as messages } from './messages';

interface CardActions {
  perform(handle: PresentationHandle, action: NotificationActionType): void;
  dismiss(handle: PresentationHandle): void;
}

function BrowserNotificationCard({ item, actions }: { item: BrowserNotificationItem; actions: CardActions }) {
  const { handle, model } = item;
  const ring = model.kind === 'ring';
  const title = cardTitle(model);
  const opens = !ring && offersAction(model, 'open-target');
  const act = (type: NotificationActionType) => (event: MouseEvent) => {
    event.stopPropagation();
    actions.perform(handle, type);
  };
  const body = (
    <>
      <ToastAvatar model={model} />
      <div className="min-w-0 flex-1 text-start">
        {ring && <p className="text-xs font-medium text-primary">{messages.incomingCall}</p>}
        <p className="truncate text-sm font-semibold">{title}</p>
        {model.preview.level === 'sender-and-preview' && (
          <p className="line-clamp-2 text-sm text-muted-foreground">{model.preview.excerpt}</p>
        )}
        {ring && model.expiresAt !== undefined && (
          <p className="text-xs text-muted-foreground">
            {toPersianDigits(secondsLeft(model.expiresAt, Date.now()))}
            {messages.secondsLeftSuffix}
          </p>
        )}
        {!ring && (model.kind === 'overflow' || model.count > 1) && (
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
      dir="rtl"
      aria-label={ring ? `${messages.incomingCallNamePrefix}${title}` : title}
      className="notification-card pointer-events-auto relative flex items-start gap-3 rounded-xl border bg-popover p-3 text-popover-foreground shadow-lg"
    >
      {opens ? (
        <button type="button" className="flex min-w-0 flex-1 items-start gap-3 outline-none" onClick={() => actions.perform(handle, 'open-target')}>
          {body}
        </button>
      ) : (
        <div className="flex min-w-0 flex-1 items-start gap-3">{body}</div>
      )}
      {ring && (
        <div className="flex items-center gap-2 self-center">
          {offersAction(model, 'decline-ring') && (
            <Button type="button" size="icon" variant="destructive" className="rounded-full" aria-label={messages.declineCall} onClick={act('decline-ring')}>
              <PhoneOffIcon aria-hidden />
            </Button>
          )}
          {offersAction(model, 'answer-ring') && (
            <Button type="button" size="icon" className="rounded-full bg-emerald-600 hover:bg-emerald-600/90" aria-label={messages.answerCall} onClick={act('answer-ring')}>
              <PhoneIcon aria-hidden />
            </Button>
          )}
        </div>
      )}
      <Button
        type="button"
        size="icon-sm"
        variant="ghost"
        className="shrink-0"
        aria-label={messages.close}
        onClick={(event) => {
          event.stopPropagation();
          actions.dismiss(handle);
        }}
      >
        <XIcon aria-hidden />
      </Button>
    </article>
  );
}

export function BrowserNotificationCards({ source, actions }: { source: CardSource; actions: CardActions }) {
  const subscribe = useCallback((listener: () => void) => source.subscribe(listener), [source]);
  const items = useSyncExternalStore(subscribe, () => source.items());
  const ordinary = items.filter((item) => item.model.kind !== 'ring');
  return (
    <section
      aria-live="polite"
      aria-label={messages.stackLabel}
      className={cn(
        'pointer-events-none fixed bottom-4 end-4 z-50 flex w-[min(24.5rem,calc(100vw-2rem))] flex-col gap-2',
        items.length === 0 && 'hidden',
      )}
    >
      {ordinary.length >= 2 && (
        <div className="pointer-events-auto flex justify-center">
          <DismissAllButton label={messages.dismissAll} onDismissAll={() => ordinary.forEach((item) => actions.dismiss(item.handle))} />
        </div>
      )}
      {items.map((item) => (
        <BrowserNotificationCard key={item.handle.id} item={item} actions={actions} />
      ))}
    </section>
  );
}
