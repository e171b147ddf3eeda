// Runs the page's own notifications when the application is opened in a plain browser: one binding
// per notification context, with its card stack. The runtime is loaded only once someone is
// signed in, so the first page does not carry it.
import type { QueryClient } from '@tanstack/react-query';
import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { activeServerId } from '../../app/organizations/organization-store';
import { currentRuntimeConfig } from '../../app/runtime/runtime-config';
import { isDesktopHost } from '../../app/runtime/environment';
import { useAuth } from '../../app/session/auth-context';
import { readAccessToken } from '../../app/session/session-store';
import type { BrowserNotificationBinding } from './browser-notification-binding';
import { deriveBrowserNotificationContext } from './browser-notification-context';
import type { PageRouter } from './focus-reporting';

interface LoadedBinding {
  binding: BrowserNotificationBinding;
  Cards: typeof import('./BrowserNotificationCards').BrowserNotificationCards;
}

export interface BrowserNotificationProviderProps {
  queryClient: QueryClient;
  router: PageRouter;
  children: ReactNode;
}

export function BrowserNotificationProvider(props: BrowserNotificationProviderProps) {
  if (isDesktopHost()) return props.children;
  return <BrowserNotificationRoot {...props} />;
}

function BrowserNotificationRoot({ queryClient, router, children }: BrowserNotificationProviderProps) {
  const { user, profile } = useAuth();
  const personId = user?.id ?? null;
  const mustChangePassword = profile ? profile.mustChangePassword : null;
  // Session, configuration and organisation are read afresh whenever the person or the
  // password-change flag changes, so a sign-in in this page starts the runtime.
  const contextText = useMemo(() => {
    const context = deriveBrowserNotificationContext({
      personId,
      mustChangePassword,
      accessToken: readAccessToken(),
      runtimeConfig: currentRuntimeConfig(),
      // The organisation the bell's own scope names, so both read and invalidate the same queries.
      activeOrganizationId: activeServerId(),
    });
    return context ? JSON.stringify(context) : null;
  }, [personId, mustChangePassword]);
  const [loaded, setLoaded] = useState<LoadedBinding | null>(null);

  useEffect(() => {
    if (contextText === null) return undefined;
    let cancelled = false;
    let binding: BrowserNotificationBinding | null = null;
    void Promise.all([import('./browser-notification-binding'), import('./BrowserNotificationCards')]).then(
      ([{ BrowserNotificationBinding: Binding }, { BrowserNotificationCards }]) => {
        if (cancelled) return;
        binding = new Binding(JSON.parse(contextText), { queryClient, router });
        binding.start();
        setLoaded({ binding, Cards: BrowserNotificationCards });
      },
      (error: unknown) => console.error('Browser notification runtime could not be loaded', error),
    );
    return () => {
      cancelled = true;
      binding?.dispose();
      setLoaded(null);
    };
  }, [contextText, queryClient, router]);

  return (
    <>
      {children}
      {loaded && <loaded.Cards source={loaded.binding.presenter} actions={loaded.binding} />}
    </>
  );
}
