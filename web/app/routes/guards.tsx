// The route guards: guest pages send a signed-in person on, protected pages send an anonymous one
// to sign in, administrator pages send everyone else to "/404". While an organisation is being
// added the guards hold still, so the add-server road can change the session under them.
import { useAtomValue } from 'jotai';
import type { ReactNode } from 'react';
import { Navigate, useLocation } from 'react-router';
import { PageLoader } from '../kit/page-loader';
import { organizationFlowHeldAtom } from '../organizations/state';
import { useAuth } from '../session/auth-context';
import { authRedirectTarget, type GuardKind } from '../session/auth-guard';
import { isAuthenticatedAtom } from '../session/state';

export const NOT_FOUND_PATH = '/404';

export function AuthGuard({ kind, children }: { kind: GuardKind; children: ReactNode }) {
  const { loading, profile, user } = useAuth();
  // The application-wide flag follows the signed-in state one render later; the context's user
  // is of the same render as its loading flag, so a page load never sees "loaded, signed out".
  const authenticated = useAtomValue(isAuthenticatedAtom) || user !== null;
  const held = useAtomValue(organizationFlowHeldAtom);
  const { pathname } = useLocation();
  if (held) return children;
  if (loading) return <PageLoader />;
  const target = authRedirectTarget(authenticated, profile?.mustChangePassword === true, pathname, kind);
  return target === null ? children : <Navigate to={target} replace />;
}

export function AdminGuard({ children }: { children: ReactNode }) {
  const { profile } = useAuth();
  if (!profile) return <PageLoader />;
  return profile.role === 'admin' ? children : <Navigate to={NOT_FOUND_PATH} replace />;
}
