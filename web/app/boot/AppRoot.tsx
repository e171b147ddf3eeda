// The application-wide providers around the router, from the outside in.
import { lazy, Suspense } from 'react';
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { RouterProvider } from 'react-router';
import { ThemeProvider } from '../kit/theme/theme-provider';
import { Toaster } from '../kit/toast/toaster';
import { EmojiConfigProvider } from '../emoji/EmojiConfigProvider';
import { OfflineProvider } from '../outbox/OfflineProvider';
import { BrowserNotificationProvider } from '../../notifications/browser/BrowserNotificationProvider';
import { AuthProvider } from '../session/AuthProvider';
import { AssistantJobRunner } from '../assistant/AssistantJobRunner';
import { queryClient } from './query-client';
import { appRouter } from './router';
import { isDesktopHost } from '../runtime/environment';

// Their own chunks: a browser never loads them.
const DesktopUpdateCard = lazy(() => import('../../desktop/DesktopUpdateCard').then((module) => ({ default: module.DesktopUpdateCard })));
const DesktopNotificationBridge = lazy(() =>
  import('../../notifications/desktop-bridge/DesktopNotificationBridge').then((module) => ({ default: module.DesktopNotificationBridge })),
);

interface AppRootProps {
  client?: QueryClient;
  router?: Parameters<typeof RouterProvider>[0]['router'];
}

export function AppRoot({ client = queryClient, router = appRouter }: AppRootProps) {
  return (
    <AuthProvider queryClient={client}>
      <ThemeProvider>
        <QueryClientProvider client={client}>
          <OfflineProvider>
            <EmojiConfigProvider theme="apple">
              <Toaster />
              {isDesktopHost() && (
                <Suspense fallback={null}>
                  <DesktopUpdateCard />
                </Suspense>
              )}
              <AssistantJobRunner />
              <BrowserNotificationProvider queryClient={client} router={router}>
                {isDesktopHost() && (
                  <Suspense fallback={null}>
                    <DesktopNotificationBridge router={router} />
                  </Suspense>
                )}
                <RouterProvider router={router} />
              </BrowserNotificationProvider>
            </EmojiConfigProvider>
          </OfflineProvider>
        </QueryClientProvider>
      </ThemeProvider>
    </AuthProvider>
  );
}
