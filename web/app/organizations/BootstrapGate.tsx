// The element around every route. In the desktop host nothing of the application runs before
// the organisation bootstrap is ready; in a browser the routes render at once.
import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { Navigate, Outlet, useLocation } from 'react-router';
import { Alert, AlertDescription } from '../kit/alert';
import { Button } from '../kit/button';
import { TextShimmer } from '../kit/text-shimmer';
import { isDesktopHost } from '../runtime/environment';
import { isRuntimeConfigured } from '../runtime/runtime-config';
import { readStoredSession } from '../session/session-store';
import { bootstrapGateTarget } from './bootstrap-gate';
import { bootstrapDesktopOrganizations, resetDesktopBootstrap, type DesktopBootstrapResult } from './desktop-bootstrap';
import { organizationMessages } from './messages';

export interface BootstrapGateProps {
  // Without children the gate renders the matched child route.
  children?: ReactNode;
}

function useDesktopBootstrap(): [DesktopBootstrapResult | null, () => void] {
  const [result, setResult] = useState<DesktopBootstrapResult | null>(null);
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    let current = true;
    setResult(null);
    void bootstrapDesktopOrganizations().then((settled) => {
      if (current) setResult(settled);
    });
    return () => {
      current = false;
    };
  }, [attempt]);
  const retry = useCallback(() => {
    resetDesktopBootstrap();
    setAttempt((count) => count + 1);
  }, []);
  return [result, retry];
}

function DesktopGate({ children }: BootstrapGateProps) {
  const [result, retry] = useDesktopBootstrap();
  const location = useLocation();
  if (result === null) {
    return (
      <main role="status" aria-live="polite" className="flex h-full min-h-screen items-center justify-center">
        <TextShimmer duration={2.5}>{organizationMessages.preparing}</TextShimmer>
      </main>
    );
  }
  if (result.status === 'blocked') {
    return (
      <main className="flex h-full min-h-screen items-center justify-center p-6">
        <div className="flex w-full max-w-md flex-col gap-4">
          <Alert variant="destructive">
            <AlertDescription>{result.error || organizationMessages.bootstrapNeedsAttention}</AlertDescription>
          </Alert>
          <Button onClick={retry}>{organizationMessages.tryAgain}</Button>
        </div>
      </main>
    );
  }
  const target = bootstrapGateTarget({
    path: location.pathname,
    search: location.search,
    runtimeConfigured: isRuntimeConfigured(),
    signedIn: readStoredSession()?.user != null,
  });
  if (target !== null) return <Navigate to={target} replace />;
  return <>{children ?? <Outlet />}</>;
}

export function BootstrapGate({ children }: BootstrapGateProps) {
  if (!isDesktopHost()) return <>{children ?? <Outlet />}</>;
  return <DesktopGate>{children}</DesktopGate>;
}
