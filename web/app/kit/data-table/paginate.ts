// Paging of lists held in full on the client.

export const DEFAULT_PAGE_SIZE = 10;

export type PageSlice<T> = {
  items: T[];
  /** The requested page, clamped to 1…totalPages. */
  page: number;
  total: number;
  totalPages: number;
};

export function paginate<T>(items: readonly T[], page: number, pageSize: number = DEFAULT_PAGE_SIZE): PageSlice<T> {
  const size = Number.isFinite(pageSize) && pageSize >= 1 ? Math.floor(pageSize) : DEFAULT_PAGE_SIZE;
  const total = items.length;
  const totalPages = Math.max(1, Math.ceil(total / size));
  const wanted = Number.isFinite(page) ? Math.floor(page) : 1;
  const current = Math.min(totalPages, Math.max(1, wanted));
  const start = (current - 1) * size;
  return { items: items.slice(start, start + size), page: current, total, totalPages };
}

export type PageListEntry = { kind: 'page'; page: number } | { kind: 'ellipsis'; key: string };

/**
 * The numbers a pager lists: the first and the last page and those within one of the
 * current page; a number two away becomes an ellipsis, the rest are left out.
 */
export function pageList(current: number, totalPages: number): PageListEntry[] {
  const entries: PageListEntry[] = [];
  for (let page = 1; page <= totalPages; page += 1) {
    const distance = Math.abs(page - current);
    if (page === 1 || page === totalPages || distance <= 1) entries.push({ kind: 'page', page });
    else if (distance === 2) entries.push({ kind: 'ellipsis', key: page < current ? 'before' : 'after' });
  }
  return entries;
}
