// The page's one query cache. Failures are announced here only when they are retryable and the
// operation asks for it; features report every other failure themselves.
import { isCancelledError, MutationCache, QueryCache, QueryClient, type QueryKey } from '@tanstack/react-query';
import { toast } from 'sonner';
import { apiErrorMessage, isRetryableApiError } from '../api/api-errors';

export interface OperationMeta extends Record<string, unknown> {
  // Queries toast only when this is true; mutations unless it is false or they have an onError.
  errorToast?: boolean;
  errorToastMessage?: string;
}

declare module '@tanstack/react-query' {
  interface Register {
    queryMeta: OperationMeta;
    mutationMeta: OperationMeta;
  }
}

export const QUERY_FRESH_MS = 30_000;
export const QUERY_UNOBSERVED_KEEP_MS = 300_000;

// The chat keeps itself current over its socket. Its endpoint families key their queries by the
// filled request path, "/v1/chat/…".
export const CHAT_QUERY_PATH_PREFIX = '/v1/chat/';

export function refetchesOnFocus(queryKey: QueryKey): boolean {
  const first = queryKey[0];
  return first !== 'chat' && !(typeof first === 'string' && first.startsWith(CHAT_QUERY_PATH_PREFIX));
}

function announce(error: unknown, meta: OperationMeta | undefined, wanted: boolean, show: (text: string) => void) {
  if (!wanted || isCancelledError(error) || !isRetryableApiError(error)) return;
  show(meta?.errorToastMessage ?? apiErrorMessage(error));
}

export function createQueryClient(show: (text: string) => void = (text) => toast.error(text)): QueryClient {
  return new QueryClient({
    queryCache: new QueryCache({
      onError: (error, query) => announce(error, query.meta, query.meta?.errorToast === true, show),
    }),
    mutationCache: new MutationCache({
      onError: (error, _variables, _result, mutation) => {
        const asked = mutation.meta?.errorToast;
        announce(error, mutation.meta, asked ?? mutation.options.onError === undefined, show);
      },
    }),
    defaultOptions: {
      queries: {
        staleTime: QUERY_FRESH_MS,
        gcTime: QUERY_UNOBSERVED_KEEP_MS,
        retry: false,
        refetchOnWindowFocus: (query) => refetchesOnFocus(query.queryKey),
      },
      mutations: { retry: false },
    },
  });
}

export const queryClient = createQueryClient();
