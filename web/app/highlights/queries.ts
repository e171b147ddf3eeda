// The highlights' reads: every list whole, 100 items a page and at most 20 pages.
import { useQuery } from '@tanstack/react-query';
import { useEffect } from 'react';
import { apiErrorMessage, isRetryableApiError } from '../api/api-errors';
import { toast } from '../kit/toast/toaster';
import { loadCompleteList } from '../people/load-complete-list';
import { listAdminHighlightPages, listAdminHighlights, listHighlightPages, listHighlights, readAdminHighlightPage, readHighlightPage } from './endpoints';

export const HIGHLIGHT_LIST_MAX_PAGES = 20;
const USER_LIST_FRESH_MS = 3000;

type Reader<Item> = (page: number, limit: number, signal: AbortSignal) => Promise<{ items: Item[]; pageInfo: { total: number } }>;

function wholeList<Item>(read: Reader<Item>, signal: AbortSignal) {
  return loadCompleteList<Item>(async (page, limit) => {
    const answer = await read(page, limit, signal);
    return { items: answer.items, pageInfo: { page, limit, total: answer.pageInfo.total } };
  }, HIGHLIGHT_LIST_MAX_PAGES);
}

export function useHighlights() {
  return useQuery({
    queryKey: listHighlights.queryKey(),
    queryFn: ({ signal }) => wholeList((page, limit, s) => listHighlights.request({ page, limit }, undefined, s), signal),
    staleTime: USER_LIST_FRESH_MS,
  });
}

export function useHighlightPages(highlightId: string | null) {
  return useQuery({
    queryKey: listHighlightPages.queryKey(highlightId ?? ''),
    queryFn: ({ signal }) => wholeList((page, limit, s) => listHighlightPages.request(highlightId!, { page, limit }, undefined, s), signal),
    enabled: highlightId !== null,
  });
}

export function useHighlightPage(highlightId: string | null, pageId: string | null) {
  return readHighlightPage.useQuery(highlightId, pageId, { enabled: highlightId !== null && pageId !== null });
}

export function useAdminHighlights(errorToast = true) {
  return useQuery({
    queryKey: listAdminHighlights.queryKey(),
    queryFn: ({ signal }) => wholeList((page, limit, s) => listAdminHighlights.request({ page, limit }, undefined, s), signal),
    meta: { errorToast },
  });
}

export function useAdminHighlightPages(highlightId: string | null) {
  return useQuery({
    queryKey: listAdminHighlightPages.queryKey(highlightId ?? ''),
    queryFn: ({ signal }) => wholeList((page, limit, s) => listAdminHighlightPages.request(highlightId!, { page, limit }, undefined, s), signal),
    enabled: highlightId !== null,
    meta: { errorToast: true },
  });
}

export function useAdminHighlightPage(highlightId: string | null, pageId: string | null) {
  return readAdminHighlightPage.useQuery(highlightId, pageId, { enabled: highlightId !== null && pageId !== null, meta: { errorToast: true } });
}

/** The administration's load failures the global toast leaves out: those that are not retryable. */
export function useLoadFailureToast(query: { error: unknown; errorUpdatedAt: number }) {
  const { error, errorUpdatedAt } = query;
  useEffect(() => {
    if (error && !isRetryableApiError(error)) toast.error(apiErrorMessage(error));
  }, [error, errorUpdatedAt]);
}
