// The sessions and API keys as queries and mutations. Each mutation marks its list stale and
// reports its own failures; the global toast announces the retryable ones.
import { useQueryClient } from '@tanstack/react-query';
import { showWriteFailure, writeFailureReport } from '../api/write-failure';
import { createApiKey, listAccountSessions, listApiKeys, revokeApiKey, revokeOtherSessions, revokeSession } from './account-security-endpoints';
import { accountSecurityMessages as text, type AccountSecurityOperation } from './messages';

export const useAccountSessions = () => listAccountSessions.useQuery();
export const useApiKeys = () => listApiKeys.useQuery({ meta: { errorToast: true, errorToastMessage: text.keysLoadFailed } });

function useListWrite(listKey: readonly unknown[], operation: AccountSecurityOperation, alreadyGone?: string) {
  const client = useQueryClient();
  const reload = () => client.invalidateQueries({ queryKey: [...listKey] });
  return {
    meta: { errorToast: true },
    onSuccess: () => void reload(),
    onError: (error: unknown) => showWriteFailure(writeFailureReport(error, { fallback: text.failed[operation], ...(alreadyGone ? { alreadyGone } : {}) }), reload),
  };
}

export const useRevokeSession = () => revokeSession.useMutation(useListWrite(listAccountSessions.queryKey(), 'revokeSession'));
export const useRevokeOtherSessions = () => revokeOtherSessions.useMutation(useListWrite(listAccountSessions.queryKey(), 'revokeOtherSessions'));
export const useCreateApiKey = () => createApiKey.useMutation(useListWrite(listApiKeys.queryKey(), 'createApiKey'));
export const useRevokeApiKey = () => revokeApiKey.useMutation(useListWrite(listApiKeys.queryKey(), 'revokeApiKey', text.keyAlreadyRevoked));
