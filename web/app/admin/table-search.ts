// A table whose search text lives in the account layout: 300 ms after the last change the text
// becomes the query's `search` and the table returns to its first page.
import { useEffect, useState } from 'react';
import { useDebouncedValue } from '../kit/use-debounced-value';
import type { SearchPageContextValue } from '../shell/account-page-contexts';

export const ADMIN_PAGE_SIZE = 10;
const SEARCH_SETTLE_MS = 300;

export function useSearchedTablePage(context: SearchPageContextValue) {
  const search = useDebouncedValue(context.searchText.trim(), SEARCH_SETTLE_MS);
  const [page, setPage] = useState(1);
  useEffect(() => setPage(1), [search]);
  const params = { page, limit: ADMIN_PAGE_SIZE, ...(search ? { search } : {}) };
  return { page, setPage, params };
}

export const totalPages = (total: number) => Math.max(1, Math.ceil(total / ADMIN_PAGE_SIZE));
