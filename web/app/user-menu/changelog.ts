// The release notes the menu's sheet lists: always the first page of 50.
import { defineEndpoint } from '../api/endpoints';
import { changelogPageSchema, changelogQuerySchema } from '../contracts/changelog';
import { toValidDate } from '../format/dates';

export const changelogEndpoint = defineEndpoint({
  operation: 'listChangelog',
  method: 'GET',
  path: '/v1/changelog',
  query: changelogQuerySchema,
  answer: changelogPageSchema,
});

export const CHANGELOG_QUERY = { page: 1, limit: 50 } as const;

const releaseDateFormat = new Intl.DateTimeFormat('fa-IR', { year: 'numeric', month: 'long', day: '2-digit' });

// Empty for no date; a text that is no date is shown as it stands.
export function releaseNoteDate(publishedAt: string | null): string {
  if (publishedAt === null) return '';
  const date = toValidDate(publishedAt);
  return date === null ? publishedAt : releaseDateFormat.format(date);
}
