// The devices signed in to this account, with the means to end one of them or all the others.
import { failedRead, ReadFailed } from '../api/read-failed';
import { IconDeviceLaptop, IconDeviceMobile, IconDeviceTablet, IconWorld, type Icon } from '@tabler/icons-react';
import { useState } from 'react';
import type { AccountSession } from '../contracts/account-security';
import { formatFaRelative } from '../format/dates';
import { Button } from '../kit/button';
import { cn } from '../kit/cn';
import { ConfirmDialog } from '../kit/confirm-dialog';
import { Skeleton } from '../kit/skeleton';
import { toast } from '../kit/toast/toaster';
import { AccountPageLayout } from '../profile/AccountPageLayout';
import { useAccountSessions, useRevokeOtherSessions, useRevokeSession } from './account-security-queries';
import { accountSecurityMessages as text } from './messages';
import { isUnidentifiedSession, sessionDeviceKind, sessionDeviceTitle, sessionsInOrder, type SessionDeviceKind } from './session-device';

const DEVICE_ICONS: Record<SessionDeviceKind, Icon> = {
  desktop: IconDeviceLaptop,
  web: IconWorld,
  mobile: IconDeviceMobile,
  tablet: IconDeviceTablet,
  unknown: IconWorld,
};

const joined = (parts: readonly (string | null | undefined)[]) => parts.filter((part): part is string => Boolean(part?.trim())).join(' · ');

function lastSeen(session: AccountSession): string {
  const when = session.lastActiveAt ?? session.createdAt;
  return when ? text.lastSeen(formatFaRelative(when)) : text.lastSeenUnknown;
}

function SessionRow({ session, onEnd }: { session: AccountSession; onEnd: () => void }) {
  const DeviceIcon = DEVICE_ICONS[sessionDeviceKind(session)];
  const title = sessionDeviceTitle(session);
  const client = joined([session.browser, session.os]);
  return (
    <li className="group flex items-center gap-3 rounded-lg border p-3" data-session-id={session.id} data-current={session.isCurrent || undefined}>
      <span className={cn('flex size-10 shrink-0 items-center justify-center rounded-md bg-muted', session.isCurrent && 'bg-green-500/15 text-green-600')}>
        <DeviceIcon className="size-5" aria-hidden />
      </span>
      <div className="flex min-w-0 flex-1 flex-col">
        <span className={cn('font-medium', isUnidentifiedSession(session) && 'italic text-muted-foreground')}>{title}</span>
        <span className="text-xs text-muted-foreground">
          {session.isCurrent ? (
            <>
              <span className="me-1 inline-block size-2 rounded-full bg-green-500" aria-hidden />
              {joined([text.currentSession, client])}
            </>
          ) : (
            joined([client, lastSeen(session)])
          )}
        </span>
      </div>
      {!session.isCurrent && (
        <Button
          variant="ghost"
          size="sm"
          aria-label={text.endSessionOf(title)}
          className="opacity-0 group-hover:opacity-100 focus-visible:opacity-100"
          onClick={onEnd}
        >
          {text.endSession}
        </Button>
      )}
    </li>
  );
}

function EndSessionDialog({ session, onClose }: { session: AccountSession | null; onClose: () => void }) {
  const revoke = useRevokeSession();
  const confirm = async () => {
    if (!session) return;
    try {
      await revoke.mutateAsync({ sessionId: session.id });
      toast.success(text.sessionEnded);
      onClose();
    } catch {
      // Reported by the mutation; the dialog stays for another try.
    }
  };
  return (
    <ConfirmDialog
      open={session !== null}
      title={text.endTitle}
      description={text.endQuestion}
      confirmLabel={text.endConfirm}
      cancelLabel={text.cancel}
      busy={revoke.isPending}
      onConfirm={() => void confirm()}
      onClose={onClose}
    >
      {session && (
        <div className="flex flex-col gap-1 rounded-md border p-3 text-sm">
          <span className="font-medium">{sessionDeviceTitle(session)}</span>
          <span className="text-muted-foreground">{joined([session.ipAddress ?? text.unknownAddress, session.browser, session.os])}</span>
        </div>
      )}
    </ConfirmDialog>
  );
}

function SignOutOthersDialog({ open, count, onClose }: { open: boolean; count: number; onClose: () => void }) {
  const revokeOthers = useRevokeOtherSessions();
  const confirm = async () => {
    // The count the person confirmed, whatever the list holds by the time the answer comes.
    const confirmed = count;
    try {
      await revokeOthers.mutateAsync({ params: { except: 'current' } });
      toast.success(text.signedOutOthers(confirmed));
      onClose();
    } catch {
      // Reported by the mutation.
    }
  };
  return (
    <ConfirmDialog
      open={open}
      title={text.signOutOthers}
      description={text.signOutOthersQuestion(count)}
      confirmLabel={text.signOutOthers}
      cancelLabel={text.cancel}
      busy={revokeOthers.isPending}
      onConfirm={() => void confirm()}
      onClose={onClose}
    />
  );
}

export function AccountSessionsPage() {
  const sessions = useAccountSessions();
  const [ending, setEnding] = useState<AccountSession | null>(null);
  const [signingOutOthers, setSigningOutOthers] = useState(false);
  const ordered = sessionsInOrder(sessions.data?.items ?? []);
  const others = ordered.filter((session) => !session.isCurrent).length;

  let body;
  if (sessions.isPending) {
    body = (
      <ul aria-busy="true" className="flex flex-col gap-2">
        {[0, 1, 2].map((row) => (
          <li key={row}>
            <Skeleton className="h-16 w-full" />
          </li>
        ))}
      </ul>
    );
  } else if (failedRead(sessions)) {
    body = <ReadFailed read={sessions} title={text.loadFailed} className="w-auto" />;
  } else if (ordered.length === 0) {
    body = (
      <div className="flex flex-col items-center gap-1 py-10 text-center">
        <span className="font-medium">{text.noSessions}</span>
        <span className="text-sm text-muted-foreground">{text.noSessionsLine}</span>
      </div>
    );
  } else {
    body = (
      <ul className="flex flex-col gap-2">
        {ordered.map((session) => (
          <SessionRow key={session.id} session={session} onEnd={() => setEnding(session)} />
        ))}
      </ul>
    );
  }

  return (
    <AccountPageLayout
      title={text.sessionsTitle}
      description={text.sessionsDescription}
      headerActions={
        sessions.isSuccess && others > 0 ? (
          <Button variant="outline" onClick={() => setSigningOutOthers(true)}>
            {text.signOutOthers}
          </Button>
        ) : undefined
      }
    >
      <div className="max-w-3xl p-4 md:p-6">{body}</div>
      <EndSessionDialog session={ending} onClose={() => setEnding(null)} />
      <SignOutOthersDialog open={signingOutOthers} count={others} onClose={() => setSigningOutOthers(false)} />
    </AccountPageLayout>
  );
}
