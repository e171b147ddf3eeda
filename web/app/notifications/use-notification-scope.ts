// The signed-in person's notification scope in the active organisation, or null while nobody
// is signed in.
import { activeServerId } from '../organizations/organization-store';
import { currentRuntimeConfig } from '../runtime/runtime-config';
import { useAuth } from '../session/auth-context';
import { notificationScopeOf, type NotificationScope } from './notification-queries';

export function useNotificationScope(): NotificationScope | null {
  const { user } = useAuth();
  if (!user?.id) return null;
  return notificationScopeOf(user.id, activeServerId(), currentRuntimeConfig().apiBaseUrl);
}
