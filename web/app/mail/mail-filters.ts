// The mailbox filter record, the query parameters it sends and how many filters are active.
import type { MailListQuery } from './mail-contracts';

export interface MailFilters {
  // Calendar days written "yyyy-MM-dd".
  dateFrom: string | null;
  dateTo: string | null;
  senderIds: string[];
  recipientIds: string[];
  tagIds: string[];
  isRead: boolean | null;
  isBookmarked: boolean | null;
  hasReminder: boolean | null;
  searchQuery: string;
}

export const DEFAULT_MAIL_FILTERS: MailFilters = {
  dateFrom: null,
  dateTo: null,
  senderIds: [],
  recipientIds: [],
  tagIds: [],
  isRead: null,
  isBookmarked: null,
  hasReminder: null,
  searchQuery: '',
};

export type MailFilterParams = Omit<MailListQuery, 'mailbox' | 'limit' | 'cursor'>;

const flag = (value: boolean) => (value ? 'true' : 'false');

export function filterParams(filters: MailFilters): MailFilterParams {
  const params: MailFilterParams = {};
  if (filters.dateFrom) params.dateFrom = filters.dateFrom;
  if (filters.dateTo) params.dateTo = filters.dateTo;
  if (filters.senderIds.length) params.senderIds = filters.senderIds.join(',');
  if (filters.recipientIds.length) params.recipientIds = filters.recipientIds.join(',');
  if (filters.tagIds.length) params.tagIds = filters.tagIds.join(',');
  if (filters.isRead !== null) params.read = flag(filters.isRead);
  if (filters.isBookmarked !== null) params.bookmarked = flag(filters.isBookmarked);
  if (filters.hasReminder !== null) params.hasReminder = flag(filters.hasReminder);
  const search = filters.searchQuery.trim();
  if (search) params.search = search;
  return params;
}

export function activeFilterCount(filters: MailFilters): number {
  return [
    filters.dateFrom !== null || filters.dateTo !== null,
    filters.senderIds.length > 0,
    filters.recipientIds.length > 0,
    filters.tagIds.length > 0,
    filters.isRead !== null,
    filters.isBookmarked !== null,
    filters.hasReminder !== null,
    filters.searchQuery.trim() !== '',
  ].filter(Boolean).length;
}

export function clearedFilters(filters: MailFilters): MailFilters {
  return { ...DEFAULT_MAIL_FILTERS, searchQuery: filters.searchQuery };
}
