// The mail queries: counts, one infinite list per mailbox and filter, and one message.
import { useInfiniteQuery, useQuery, useQueryClient } from '@tanstack/react-query';
import { mailKeys, seedDetails } from './mail-cache';
import { listMailMessages, readMailCounts, readMailMessage } from './mail-endpoints';
import type { MailFilterParams } from './mail-filters';
import type { Mailbox, MailRecord } from './mail-contracts';

export const MAIL_PAGE_SIZE = 20;
export const COUNTS_FRESH_MS = 3000;

export function useMailCounts() {
  return useQuery({ queryKey: mailKeys.counts, queryFn: ({ signal }) => readMailCounts.request(undefined, signal), staleTime: COUNTS_FRESH_MS });
}

export function useMailList(mailbox: Mailbox, params: MailFilterParams) {
  const client = useQueryClient();
  return useInfiniteQuery({
    queryKey: mailKeys.list(mailbox, params),
    initialPageParam: null as string | null,
    queryFn: async ({ pageParam, signal }) => {
      const page = await listMailMessages.request(
        { mailbox, limit: MAIL_PAGE_SIZE, ...params, ...(pageParam ? { cursor: pageParam } : {}) },
        undefined,
        signal,
      );
      seedDetails(client, page);
      return page;
    },
    getNextPageParam: (page) => page.pageInfo.nextCursor ?? undefined,
  });
}

export function useMailMessage(id: string | null) {
  return useQuery<MailRecord>({
    queryKey: mailKeys.message(id ?? ''),
    queryFn: ({ signal }) => readMailMessage.request(id ?? '', undefined, signal),
    enabled: id !== null,
  });
}
