// The messenger accounts linked to the service's bot: link one, switch it on or off, unlink it.
import { failedRead, ReadFailed } from '../api/read-failed';
import { useState } from 'react';
import { apiErrorCode, isCancelledRequest } from '../api/api-errors';
import type { Messenger, MessengerLink } from '../contracts/notification-settings';
import { Badge } from '../kit/badge';
import { Button } from '../kit/button';
import { Switch } from '../kit/switch';
import { toast } from '../kit/toast/toaster';
import type { NotificationScope } from '../notifications/notification-queries';
import { MESSENGER_TEXTS, notificationSettingsMessages as text } from './messages';
import { MessengerLinkingDialog } from './MessengerLinkingDialog';
import { useDeleteMessengerLink, useNotificationMessengers, useUpdateMessengerLink } from './notification-settings-queries';

const ORDER: Messenger[] = ['bale', 'telegram'];

export function MessengerAccounts({ scope }: { scope: NotificationScope }) {
  const messengers = useNotificationMessengers(scope);
  const [linking, setLinking] = useState<Messenger | null>(null);

  let body;
  if (failedRead(messengers)) {
    body = <ReadFailed read={messengers} title={text.messengersLoadFailed} className="w-auto" />;
  } else if (!messengers.data) {
    body = <p className="text-sm text-muted-foreground" role="status">{text.messengersLoading}</p>;
  } else {
    const items = messengers.data.items;
    body = (
      <>
        {!items.some((item) => item.linked) && <p className="text-sm text-muted-foreground">{text.noneLinked}</p>}
        <ul className="flex flex-col gap-3">
          {ORDER.map((messenger) => {
            const link = items.find((item) => item.messenger === messenger);
            return link ? <MessengerRow key={messenger} scope={scope} link={link} onConnect={() => setLinking(messenger)} /> : null;
          })}
        </ul>
      </>
    );
  }

  return (
    <section className="flex flex-col gap-4" aria-labelledby="messenger-accounts-heading">
      <div>
        <h2 id="messenger-accounts-heading" className="text-base font-semibold">
          {text.messengersHeading}
        </h2>
        <p className="text-sm text-muted-foreground">{text.messengersLine}</p>
      </div>
      {body}
      <MessengerLinkingDialog scope={scope} messenger={linking} onClose={() => setLinking(null)} />
    </section>
  );
}

function MessengerRow({ scope, link, onConnect }: { scope: NotificationScope; link: MessengerLink; onConnect: () => void }) {
  const texts = MESSENGER_TEXTS[link.messenger];
  const update = useUpdateMessengerLink(scope);
  const remove = useDeleteMessengerLink(scope);
  const busy = update.isPending || remove.isPending;

  const setEnabled = (isEnabled: boolean) =>
    update.mutate(
      { messenger: link.messenger, isEnabled },
      { onError: (error) => !isCancelledRequest(error) && toast.error(apiErrorCode(error) === 'NOT_FOUND' ? text.linkGone : text.updateFailed) },
    );
  const unlink = () =>
    remove.mutate(link.messenger, {
      onSuccess: () => toast.success(text.disconnected(texts.label)),
      onError: (error) => !isCancelledRequest(error) && toast.error(text.disconnectFailed),
    });

  return (
    <li className="flex flex-col gap-2 rounded-lg border p-4" data-messenger={link.messenger}>
      <div className="flex items-center gap-2">
        <span className="size-3 rounded-full" style={{ background: texts.colour }} aria-hidden />
        <span className="font-medium">{texts.label}</span>
        {link.linked && <Badge variant={link.isEnabled ? 'default' : 'secondary'}>{link.isEnabled ? text.linkedBadge : text.disabledBadge}</Badge>}
      </div>
      <p className="text-sm text-muted-foreground">{texts.description}</p>
      {!link.configured ? (
        <p className="text-sm text-muted-foreground">{text.notConfigured}</p>
      ) : !link.linked ? (
        <Button className="self-start" onClick={onConnect}>
          {text.connect}
        </Button>
      ) : (
        <div className="flex flex-wrap items-center gap-4">
          <label className="flex items-center gap-2 text-sm">
            <Switch checked={link.isEnabled} disabled={busy} onCheckedChange={setEnabled} aria-label={text.enableLabel(texts.label)} />
            {text.enableLabel(texts.label)}
          </label>
          <span className="text-sm text-muted-foreground">
            {text.chatId}{' '}
            <span dir="ltr" className="font-mono">
              {link.chatId}
            </span>
          </span>
          <Button variant="outline" size="sm" disabled={busy} onClick={unlink}>
            {text.disconnect}
          </Button>
        </div>
      )}
    </li>
  );
}
