// The stored encryption key: read, stored and deleted, with the failures each reports.
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect } from 'react';
import { toast } from 'sonner';
import { apiErrorMessage, apiErrorProblem, isRetryableApiError } from '../api/api-errors';
import { deleteEncryptionKey, readEncryptionKey, setEncryptionKey } from './mail-endpoints';
import { keyPageMessages as text } from './messages';

export const ENCRYPTION_KEY_QUERY = ['/v1/me/encryption-key'] as const;

function reportFailure(error: unknown, fallback: string) {
  // The query client announces failures that had no answer or a server error.
  if (isRetryableApiError(error)) return;
  toast.error(apiErrorProblem(error) ? apiErrorMessage(error) : fallback);
}

export function useEncryptionKey() {
  const query = useQuery({ queryKey: ENCRYPTION_KEY_QUERY, queryFn: ({ signal }) => readEncryptionKey.request(undefined, signal) });
  useEffect(() => {
    if (query.error && isRetryableApiError(query.error)) toast.error(text.loadFailed);
  }, [query.error]);
  return query;
}

export function useStoreEncryptionKey() {
  const client = useQueryClient();
  return useMutation({
    ...setEncryptionKey.mutationOptions(),
    meta: { errorToast: true },
    onSuccess: (record) => client.setQueryData(ENCRYPTION_KEY_QUERY, record),
    onError: (error) => reportFailure(error, text.storeFailed),
  });
}

export function useDeleteEncryptionKey() {
  const client = useQueryClient();
  return useMutation({
    ...deleteEncryptionKey.mutationOptions(),
    meta: { errorToast: true },
    onSuccess: () => client.setQueryData(ENCRYPTION_KEY_QUERY, { encryptionPublicKey: null }),
    onError: (error) => reportFailure(error, text.deleteFailed),
  });
}
