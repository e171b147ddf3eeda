// The application-wide providers around the router, from the outside in.
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { ThemeProvider } from 'next-themes';
import { RouterProvider } from 'react-router';
import { Toaster } from 'sonner';
import { BrowserNotificationProvider } from '../../notifications/browser/BrowserNotificationProvider';
import { THEME_STORAGE_KEY } from '../runtime/theme-choice';
import { AuthProvider } from '../session/AuthProvider';
import { queryClient } from './query-client';
import { appRouter } from './router';

interface AppRootProps {
  client?: QueryClient;
  router?: Parameters<typeof RouterProvider>[0]['router'];
}

export function AppRoot({ client = queryClient, router = appRouter }: AppRootProps) {
  return (
    <AuthProvider queryClient={client}>
      <ThemeProvider
        attribute="class"
        defaultTheme="system"
        enableSystem
        disableTransitionOnChange
        storageKey={THEME_STORAGE_KEY}
      >
        <QueryClientProvider client={client}>
          <Toaster position="bottom-left" dir="rtl" />
          <BrowserNotificationProvider queryClient={client} router={router}>
            <RouterProvider router={router} />
          </BrowserNotificationProvider>
        </QueryClientProvider>
      </ThemeProvider>
    </AuthProvider>
  );
}
