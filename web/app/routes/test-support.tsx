// What the shell's tests render with: a signed-in state of their choosing, a query cache of
// their own and a configured organisation.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { configure, render } from '@testing-library/react';
import { getDefaultStore } from 'jotai';
import type { ReactNode } from 'react';
import { createMemoryRouter, RouterProvider, type RouteObject } from 'react-router';
import { vi } from 'vitest';
import type { Profile } from '../contracts/auth';
import type { RuntimeConfig } from '../contracts/runtime-config';
import { TooltipProvider } from '../kit/tooltip';
import { addServerDialogOpenAtom, serverLoginPreparedAtom } from '../organizations/state';
import { storeRuntimeConfig } from '../runtime/runtime-config';
import { storeTenantDomain } from '../runtime/tenant-domain';
import { AuthContext, type AuthContextValue } from '../session/auth-context';
import type { SessionUser } from '../session/session-store';
import { isAuthenticatedAtom } from '../session/state';

// Lazily loaded pages take their time on a busy machine.
configure({ asyncUtilTimeout: 10_000 });

export const TEST_TENANT = 'acme.example';

export const testRuntimeConfig: RuntimeConfig = {
  apiBaseUrl: 'https://api.acme.example',
  chatApiUrl: 'https://chat.acme.example',
  chatWsUrl: 'wss://chat.acme.example',
  appEnvTitle: 'Acme',
  desktopDownloadUrl: 'https://acme.example/download',
};

export function configureTestOrganization(config: RuntimeConfig = testRuntimeConfig): void {
  storeTenantDomain(TEST_TENANT);
  storeRuntimeConfig(config);
}

export function makeProfile(overrides: Partial<Profile> = {}): Profile {
  return {
    id: '0190a4f2-7c1e-7a3b-9c4d-5e6f7a8b9c0d',
    email: 'sara@acme.example',
    fullName: 'سارا احمدی',
    avatarUrl: null,
    role: 'user',
    mustChangePassword: false,
    ...overrides,
  };
}

export function makeAuth(profile: Profile | null, overrides: Partial<AuthContextValue> = {}): AuthContextValue {
  const user: SessionUser | null = profile ? { id: profile.id, email: profile.email } : null;
  return {
    user,
    profile,
    loading: false,
    loadingLogin: false,
    login: vi.fn(async () => undefined),
    loginWithGoogle: vi.fn(async () => undefined),
    sendOTP: vi.fn(async () => ({ expiresAt: new Date(Date.now() + 120_000).toISOString() })),
    verifyOTP: vi.fn(async () => undefined),
    setSession: vi.fn(async () => undefined),
    logout: vi.fn(async () => undefined),
    clearAuthState: vi.fn(),
    refreshProfile: vi.fn(async () => profile),
    updateProfile: vi.fn(async () => profile),
    ...overrides,
  };
}

// The guards read the page's one jotai store.
export function resetShellFlags(authenticated: boolean): void {
  const store = getDefaultStore();
  store.set(isAuthenticatedAtom, authenticated);
  store.set(addServerDialogOpenAtom, false);
  store.set(serverLoginPreparedAtom, false);
}

export function renderRoutes(routes: RouteObject[], path: string, auth: AuthContextValue, client = new QueryClient()) {
  const router = createMemoryRouter(routes, { initialEntries: [path] });
  const view = render(<AppProviders auth={auth} client={client}><RouterProvider router={router} /></AppProviders>);
  return { router, client, ...view };
}

export function AppProviders({ auth, client, children }: { auth: AuthContextValue; client: QueryClient; children: ReactNode }) {
  return (
    <AuthContext.Provider value={auth}>
      <QueryClientProvider client={client}>
        <TooltipProvider>{children}</TooltipProvider>
      </QueryClientProvider>
    </AuthContext.Provider>
  );
}
