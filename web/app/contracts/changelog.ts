// The service's release notes (GET /v1/changelog): what has been published, newest first as the
// service orders it. The date is taken as text: the page shows a date it cannot read as it is.
import { z } from 'zod';
import { offsetPageInfoSchema, offsetQuerySchema } from './pagination';

export const releaseNoteSchema = z.object({
  id: z.string(),
  title: z.string(),
  version: z.string(),
  publishedAt: z.string().nullable(),
  description: z.string(),
  highlights: z.array(z.string()).optional(),
});

export const changelogQuerySchema = offsetQuerySchema;

export const changelogPageSchema = z.object({
  items: z.array(releaseNoteSchema),
  pageInfo: offsetPageInfoSchema.optional(),
});

export type ReleaseNote = z.output<typeof releaseNoteSchema>;
export type ChangelogPage = z.output<typeof changelogPageSchema>;
