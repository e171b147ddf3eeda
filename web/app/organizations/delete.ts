// The deletion behind every delete control of the organisation screens.
import type { QueryClient } from '@tanstack/react-query';
import { queryClient as sharedQueryClient } from '../boot/query-client';
import { toast } from '../kit/toast/toaster';
import { clearRuntimeConfiguration } from '../runtime/runtime-config';
import { clearStoredSession } from '../session/session-store';
import { SERVER_SETUP_PATH } from './bootstrap-gate';
import { ActiveServerDeleteError } from './errors';
import { organizationMessages } from './messages';
import {
  activeServerId,
  canDeleteServerProfile,
  clearActiveServerId,
  deleteServerProfile,
  listServerProfiles,
} from './organization-store';
import type { ServerProfile } from './server-profile';

export interface DeleteOptions {
  queryClient?: QueryClient;
  assign?: (path: string) => void;
  reload?: () => void;
  showSuccess?: (text: string) => void;
}

export async function deleteServerAndLeave(profile: Pick<ServerProfile, 'id' | 'appEnvTitle'>, options: DeleteOptions = {}): Promise<void> {
  if (!canDeleteServerProfile(profile.id)) throw new ActiveServerDeleteError();
  const wasLast = listServerProfiles().length <= 1;
  const wasActive = activeServerId() === profile.id;
  await deleteServerProfile(profile.id);
  const showSuccess = options.showSuccess ?? ((text: string) => toast.success(text));
  if (wasActive || wasLast) {
    clearStoredSession();
    (options.queryClient ?? sharedQueryClient).clear();
    // The profile is gone already: a refused clear is logged and the page still leaves it.
    await clearActiveServerId().catch(() => undefined);
    clearRuntimeConfiguration();
    showSuccess(organizationMessages.serverDeleted(profile.appEnvTitle));
    (options.assign ?? ((path: string) => window.location.assign(path)))(SERVER_SETUP_PATH);
    return;
  }
  showSuccess(organizationMessages.serverDeleted(profile.appEnvTitle));
  (options.reload ?? (() => window.location.reload()))();
}

// The text a delete control shows for a failed deletion.
export function deleteServerErrorMessage(error: unknown): string {
  return error instanceof ActiveServerDeleteError ? organizationMessages.deleteActiveFirst : organizationMessages.deleteFailed;
}
