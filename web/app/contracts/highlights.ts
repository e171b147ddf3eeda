// Highlights: sections that administrators publish for groups, each with ordered rich-text
// pages. Mirrors the test service's highlights area.
import { z } from 'zod';
import { offsetPageInfoSchema, offsetQuerySchema } from './pagination';

export const HIGHLIGHT_NAME_MAX = 120;
export const HIGHLIGHT_PAGE_TITLE_MAX = 200;
export const HIGHLIGHT_CONTENT_MAX = 500_000;

const colourSchema = z.string().regex(/^#[0-9a-fA-F]{6}$/, { error: 'a colour reads #rrggbb' });
const iconSchema = z.string().regex(/^[a-z0-9-]{1,64}$/, { error: 'an icon is a lucide icon name' });

export const highlightSchema = z.object({
  id: z.string(),
  name: z.string(),
  color: z.string().nullable(),
  icon: z.string().nullable(),
  sortOrder: z.number().int(),
  isActive: z.boolean(),
  groupIds: z.array(z.string()),
});

export const highlightBodySchema = z.object({
  name: z.string().trim().min(1).max(HIGHLIGHT_NAME_MAX),
  color: colourSchema.nullable(),
  icon: iconSchema.nullable(),
  sortOrder: z.number().int(),
  isActive: z.boolean(),
  groupIds: z.array(z.string()).max(1000),
});

export const highlightUpdateSchema = z.union([highlightBodySchema, z.object({ sortOrder: z.number().int() }).strict()]);

export const highlightPageSchema = z.object({
  id: z.string(),
  title: z.string(),
  content: z.string(),
  contentFormat: z.literal('html'),
  sortOrder: z.number().int(),
  isActive: z.boolean(),
  updatedAt: z.string(),
});

export const highlightPageBodySchema = z.object({
  title: z.string().trim().min(1).max(HIGHLIGHT_PAGE_TITLE_MAX),
  content: z.string().min(1).max(HIGHLIGHT_CONTENT_MAX),
  contentFormat: z.literal('html'),
  isActive: z.boolean(),
});

export const highlightPageCreateSchema = highlightPageBodySchema.extend({ sortOrder: z.number().int() });
export const highlightPageUpdateSchema = z.union([highlightPageBodySchema, z.object({ sortOrder: z.number().int() }).strict()]);

export const highlightListQuerySchema = offsetQuerySchema;
export const highlightListSchema = z.object({ items: z.array(highlightSchema), pageInfo: offsetPageInfoSchema.pick({ total: true }) });
export const highlightPageListSchema = z.object({ items: z.array(highlightPageSchema), pageInfo: offsetPageInfoSchema.pick({ total: true }) });

export type Highlight = z.output<typeof highlightSchema>;
export type HighlightBody = z.input<typeof highlightBodySchema>;
export type HighlightPage = z.output<typeof highlightPageSchema>;
export type HighlightPageBody = z.input<typeof highlightPageBodySchema>;
