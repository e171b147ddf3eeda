// Linking a messenger to the service's bot: the bot's address with a one-time start token, as a
// QR code and as a link, while the messenger list is polled until the bot reports the link.
import { IconCheck, IconCopy, IconExternalLink, IconLoader2 } from '@tabler/icons-react';
import { QRCodeSVG } from 'qrcode.react';
import { useEffect, useRef, useState } from 'react';
import { openExternal } from '../../desktop/open-external';
import { loggableError } from '../api/loggable-error';
import type { Messenger } from '../contracts/notification-settings';
import { Button } from '../kit/button';
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from '../kit/dialog';
import type { NotificationScope } from '../notifications/notification-queries';
import { MESSENGER_TEXTS, notificationSettingsMessages as text } from './messages';
import { requestMessengerLinkToken, useNotificationMessengers } from './notification-settings-queries';

export const LINK_POLL_MS = 3000;
const COPIED_MS = 2000;

export function startToken(deepLink: string): string {
  const at = deepLink.indexOf('start=');
  return at < 0 ? '' : deepLink.slice(at + 'start='.length);
}

// The address comes from the service; only a web address is handed to the browser or the system.
export function isOpenableDeepLink(deepLink: string): boolean {
  try {
    return new URL(deepLink).protocol === 'https:';
  } catch {
    return false;
  }
}

function useLinkToken(messenger: Messenger | null, onFailed: () => void): string | null {
  const [deepLink, setDeepLink] = useState<string | null>(null);
  // Only a new messenger asks for another token, not a new close function.
  const failed = useRef(onFailed);
  failed.current = onFailed;
  useEffect(() => {
    setDeepLink(null);
    if (!messenger) return;
    let live = true;
    requestMessengerLinkToken(messenger)
      .then((answer) => live && setDeepLink(answer.deepLink))
      .catch((error: unknown) => {
        if (!live) return;
        console.error('Failed to create a messenger link token', loggableError(error));
        failed.current();
      });
    return () => {
      live = false;
    };
  }, [messenger]);
  return deepLink;
}

export function MessengerLinkingDialog({ scope, messenger, onClose }: { scope: NotificationScope; messenger: Messenger | null; onClose: () => void }) {
  const deepLink = useLinkToken(messenger, onClose);
  const [linked, setLinked] = useState(false);
  const messengers = useNotificationMessengers(scope, deepLink && !linked ? LINK_POLL_MS : false);
  const [copied, setCopied] = useState(false);

  useEffect(() => setLinked(false), [messenger]);
  useEffect(() => {
    if (!deepLink || !messenger) return;
    if (messengers.data?.items.some((item) => item.messenger === messenger && item.isEnabled)) setLinked(true);
  }, [deepLink, messenger, messengers.data]);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  if (!messenger) return null;
  const texts = MESSENGER_TEXTS[messenger];
  const copy = () => {
    if (!deepLink) return;
    navigator.clipboard.writeText(deepLink).then(
      () => setCopied(true),
      (error: unknown) => console.error('Failed to copy the messenger link', loggableError(error)),
    );
  };
  const open = () => {
    if (deepLink && isOpenableDeepLink(deepLink)) openExternal(deepLink).catch((error: unknown) => console.error('Failed to open external URL', loggableError(error)));
  };

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="sm:max-w-sm" data-slot="messenger-linking">
        <DialogHeader>
          <DialogTitle>{text.linkTitle(texts.label)}</DialogTitle>
          <DialogDescription>{linked ? text.linkDone : text.linkDescription}</DialogDescription>
        </DialogHeader>
        <div className="flex flex-col items-center gap-4">
          {!deepLink ? (
            <IconLoader2 className="size-8 animate-spin text-muted-foreground" role="status" aria-label={text.linkLoading} />
          ) : linked ? (
            <IconCheck className="size-24" style={{ color: texts.colour }} aria-hidden />
          ) : (
            <>
              <div className="relative overflow-hidden rounded-xl bg-white p-3" style={{ boxShadow: `0 0 32px ${texts.colour}66` }}>
                <QRCodeSVG value={deepLink} size={168} level="M" data-slot="link-qr" />
                <span
                  aria-hidden
                  className="pointer-events-none absolute inset-x-0 top-0 h-6 animate-qr-sweep opacity-40 motion-reduce:hidden"
                  style={{ background: `linear-gradient(to bottom, transparent, ${texts.colour}, transparent)` }}
                />
              </div>
              <p className="flex items-center gap-2 text-sm text-muted-foreground">
                <span className="size-2 animate-pulse rounded-full" style={{ background: texts.colour }} aria-hidden />
                {text.linkWaiting}
              </p>
              <div className="flex w-full gap-2">
                {isOpenableDeepLink(deepLink) && (
                  <Button className="flex-1" onClick={open} style={{ background: texts.colour }}>
                    <IconExternalLink aria-hidden />
                    {text.linkOpen(texts.label)}
                  </Button>
                )}
                <Button variant="outline" onClick={copy} aria-label={text.linkCopy}>
                  {copied ? <IconCheck aria-hidden /> : <IconCopy aria-hidden />}
                  {copied ? text.linkCopied : text.linkCopy}
                </Button>
              </div>
              <code dir="ltr" className="text-xs break-all text-muted-foreground" data-slot="link-token">
                {startToken(deepLink)}
              </code>
            </>
          )}
          {linked && (
            <Button className="w-full" onClick={onClose}>
              {text.close}
            </Button>
          )}
        </div>
      </DialogContent>
    </Dialog>
  );
}
