// The desktop's organisations, each with its background switch and connection state.
import { BuildingIcon, InfoIcon, LoaderCircleIcon } from 'lucide-react';
import type { ScopedTarget } from '../contracts/notifications/targets';
import type { OrganizationConnectionState } from '../contracts/notifications/window-messages';
import { formatFaCount } from '../format/digits';
import { Alert, AlertDescription } from '../kit/alert';
import type { RuntimeProfile } from '../../notifications/desktop-bridge/desktop-notification-runtime-store';
import { isBackgroundLimitReached } from './background-organization-state';
import { BackgroundOrganizationRow } from './BackgroundOrganizationRow';
import { notificationSettingsMessages as text } from './messages';

export interface BackgroundOrganizationListProps {
  profiles: readonly RuntimeProfile[];
  connections: readonly OrganizationConnectionState[];
  enabledIds: readonly string[];
  loading: boolean;
  serviceAvailable: boolean | null;
  onOpenAlerts?: (target: ScopedTarget) => void;
  onReconnect?: (organizationId: string) => Promise<void>;
  onBackgroundChange(organizationId: string, on: boolean): void;
}

export function BackgroundOrganizationList({
  profiles,
  connections,
  enabledIds,
  loading,
  serviceAvailable,
  onOpenAlerts,
  onReconnect,
  onBackgroundChange,
}: BackgroundOrganizationListProps) {
  const limitReached = isBackgroundLimitReached(enabledIds);
  return (
    <section aria-label={text.backgroundHeading} aria-busy={loading} className="flex flex-col rounded-lg border bg-card">
      <header className="flex items-start gap-3 border-b p-4">
        <BuildingIcon className="mt-0.5 size-5 text-muted-foreground" aria-hidden="true" />
        <div className="flex min-w-0 flex-1 flex-col gap-1">
          <h3 className="text-sm font-medium">{text.backgroundHeading}</h3>
          <p className="text-xs text-muted-foreground">{text.backgroundLine}</p>
        </div>
        {!loading && (
          <span className="text-xs text-muted-foreground" data-slot="background-counter">
            {text.backgroundCounter(formatFaCount(enabledIds.length), formatFaCount(profiles.length))}
          </span>
        )}
      </header>
      {serviceAvailable === false && !loading && profiles.length > 0 && (
        <Alert variant="destructive" className="rounded-none border-x-0 border-t-0">
          <AlertDescription>{text.serviceUnavailable}</AlertDescription>
        </Alert>
      )}
      {loading ? (
        <p role="status" className="flex items-center justify-center gap-2 p-6 text-sm text-muted-foreground">
          <LoaderCircleIcon className="size-4 animate-spin" aria-hidden="true" />
          {text.organizationsLoading}
        </p>
      ) : profiles.length === 0 ? (
        <p className="p-6 text-center text-sm text-muted-foreground">{text.noOrganizations}</p>
      ) : (
        <ul className="divide-y">
          {profiles.map((profile) => (
            <BackgroundOrganizationRow
              key={profile.organizationId}
              profile={profile}
              connection={connections.find((entry) => entry.organizationId === profile.organizationId)}
              enabled={enabledIds.includes(profile.organizationId)}
              limitReached={limitReached}
              onOpenAlerts={onOpenAlerts}
              onReconnect={onReconnect}
              onBackgroundChange={onBackgroundChange}
            />
          ))}
        </ul>
      )}
      <footer className="flex items-center gap-2 border-t p-4 text-xs text-muted-foreground">
        <InfoIcon className="size-4 shrink-0" aria-hidden="true" />
        {text.backgroundLimit}
      </footer>
    </section>
  );
}
