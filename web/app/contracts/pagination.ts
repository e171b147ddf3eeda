// Cursor and offset pagination as the service's list endpoints take and answer them. Query
// values arrive as text, so the numbers are converted before they are checked.
import { z } from 'zod';

export const PAGE_SIZE_MAX = 100;
export const PAGE_SIZE_DEFAULT = 50;

function wholeNumber(name: string, minimum: number) {
  return z.coerce
    .number({ error: `${name} must be a whole number` })
    .int({ error: `${name} must be a whole number` })
    .min(minimum, { error: `${name} must be at least ${minimum}` });
}

export const limitQuerySchema = wholeNumber('limit', 1)
  .max(PAGE_SIZE_MAX, { error: `limit must be at most ${PAGE_SIZE_MAX}` })
  .default(PAGE_SIZE_DEFAULT)
  .describe(`Page size, 1..${PAGE_SIZE_MAX}`);

// Pages forward only: the next request sends the nextCursor of the last page.
export const cursorQuerySchema = z.object({
  cursor: z.string().min(1).optional().describe('Opaque cursor from a previous pageInfo.nextCursor'),
  limit: limitQuerySchema,
});

export const cursorPageInfoSchema = z.object({
  nextCursor: z.string().nullable(),
  hasMore: z.boolean(),
});

export const offsetQuerySchema = z.object({
  page: wholeNumber('page', 1).default(1).describe('1-based page number'),
  limit: limitQuerySchema,
});

export const offsetPageInfoSchema = z.object({
  page: z.number().int(),
  limit: z.number().int(),
  total: z.number().int(),
});

export type CursorQuery = z.input<typeof cursorQuerySchema>;
export type CursorPageInfo = z.output<typeof cursorPageInfoSchema>;
export type OffsetQuery = z.input<typeof offsetQuerySchema>;
export type OffsetPageInfo = z.output<typeof offsetPageInfoSchema>;
