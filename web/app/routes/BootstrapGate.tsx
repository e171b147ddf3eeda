// The element around every route: the organisation bootstrap gate, and in a browser the same
// rule for a page without a runtime configuration (it first goes to the server setup page);
// the about page passes either way.
import type { ReactNode } from 'react';
import { Navigate, useLocation } from 'react-router';
import { bootstrapGateTarget } from '../organizations/bootstrap-gate';
import { BootstrapGate as OrganizationBootstrapGate } from '../organizations/BootstrapGate';
import { isDesktopHost } from '../runtime/environment';
import { isRuntimeConfigured } from '../runtime/runtime-config';
import { readStoredSession } from '../session/session-store';

function BrowserGate({ children }: { children: ReactNode }) {
  const { pathname, search } = useLocation();
  const target = bootstrapGateTarget({
    path: pathname,
    search,
    runtimeConfigured: isRuntimeConfigured(),
    signedIn: readStoredSession()?.user != null,
  });
  return target === null ? children : <Navigate to={target} replace />;
}

// The about page needs neither an organisation nor a sign-in.
const OPEN_PATHS = new Set(['/about']);

export function BootstrapGate({ children }: { children: ReactNode }) {
  const { pathname } = useLocation();
  if (OPEN_PATHS.has(pathname)) return children;
  if (isDesktopHost()) return <OrganizationBootstrapGate>{children}</OrganizationBootstrapGate>;
  return <BrowserGate>{children}</BrowserGate>;
}
