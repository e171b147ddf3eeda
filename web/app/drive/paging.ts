// The listing's paging: the range shown and where a page that ran past the end goes.
export const DRIVE_PAGE_SIZE = 30;

export function pageRange(page: number, shown: number, total: number) {
  const first = total === 0 || shown === 0 ? 0 : (page - 1) * DRIVE_PAGE_SIZE + 1;
  const last = first === 0 ? 0 : first - 1 + shown;
  const pages = Math.max(1, Math.ceil(total / DRIVE_PAGE_SIZE));
  return { first, last, pages };
}

// null while the page is within the listing.
export function overflowTarget(page: number, total: number): number | null {
  if (total <= 0 || (page - 1) * DRIVE_PAGE_SIZE < total) return null;
  return Math.max(1, Math.ceil(total / DRIVE_PAGE_SIZE));
}
