// Keeps this tab's lease current: what the tab shows changes with focus, visibility and route.
import { focusedTargetOfRoute } from '../navigation/notification-target-route';
import type { FocusedTarget } from './tab-lease';

export interface PageRouter {
  readonly state: { location: { pathname: string; search: string } };
  subscribe(listener: () => void): () => void;
  navigate(to: string): unknown;
}

export function installFocusReporting(
  election: { reportState(): void },
  subscribeToRouteChanges?: (listener: () => void) => () => void,
): () => void {
  const report = () => election.reportState();
  window.addEventListener('focus', report);
  window.addEventListener('blur', report);
  document.addEventListener('visibilitychange', report);
  const unsubscribeRoutes = subscribeToRouteChanges?.(report);
  report();
  return () => {
    window.removeEventListener('focus', report);
    window.removeEventListener('blur', report);
    document.removeEventListener('visibilitychange', report);
    unsubscribeRoutes?.();
  };
}

// What this tab puts before the user: nothing unless the document is visible and focused.
export function focusedTargetCallback(organizationId: string, router: PageRouter): () => FocusedTarget | null {
  return () => {
    if (document.visibilityState === 'hidden' || !document.hasFocus()) return null;
    const { pathname, search } = router.state.location;
    const target = focusedTargetOfRoute(pathname, search);
    return target ? { organizationId, target } : null;
  };
}
