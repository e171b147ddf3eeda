// The tray's "sign out of every organisation": every session is emptied, the profiles stay.
import type { MainToServiceMessage } from '../../app/contracts/notifications/window-messages';
import { clearOrganizationSession } from '../refresh/organization-session-slots';

export interface LogoutAllDependencies {
  organizationIds: readonly string[];
  activeOrganizationId: string | null;
  signOutActive?: () => Promise<void>;
  clearCurrentSession(): void;
  clearActiveSession(): Promise<void>;
  post(message: MainToServiceMessage): Promise<void>;
  clearSlot?: typeof clearOrganizationSession;
}

export async function logoutAllOrganizations(dependencies: LogoutAllDependencies): Promise<void> {
  const { organizationIds, activeOrganizationId } = dependencies;
  if (dependencies.signOutActive) {
    try {
      await dependencies.signOutActive();
    } catch (error) {
      console.error('Active Organization logout failed during logout-all', error);
    }
  }
  const clearSlot = dependencies.clearSlot ?? clearOrganizationSession;
  for (const organizationId of organizationIds) clearSlot(organizationId, activeOrganizationId);
  dependencies.clearCurrentSession();
  try {
    await dependencies.clearActiveSession();
  } catch (error) {
    console.error('Active vault Session delete failed during logout-all', error);
  }
  await Promise.allSettled(organizationIds.map((organizationId) => dependencies.post({ version: 1, type: 'organization-logout', organizationId })));
}
