// The whiteboard records of the service, shared with the test service.
import { z } from 'zod';

export const WHITEBOARD_PAGE_SIZE = 30;
export const WHITEBOARD_FOLDER_PAGE_SIZE = 100;

export const whiteboardListItemSchema = z.object({
  id: z.string(),
  title: z.string(),
  folderId: z.string().nullable(),
  updatedAt: z.string(),
  // Counts the content's changes on the service; absent from older services.
  version: z.number().int().nonnegative().optional(),
  thumbnailUrl: z.string().nullable(),
});

export const whiteboardSchema = whiteboardListItemSchema.extend({
  content: z.record(z.string(), z.unknown()),
});

export const whiteboardPageSchema = z.object({
  items: z.array(whiteboardListItemSchema),
  pageInfo: z.object({ total: z.number().int().nonnegative() }),
});

export const whiteboardListQuerySchema = z.object({
  page: z.coerce.number().int().positive().default(1),
  limit: z.coerce.number().int().positive().max(100).default(WHITEBOARD_PAGE_SIZE),
  folderId: z.string().optional(),
  search: z.string().optional(),
});

export const createWhiteboardBodySchema = z.object({
  timezone: z.string(),
  content: z.record(z.string(), z.unknown()),
  folderId: z.string().nullable(),
});

export const updateWhiteboardBodySchema = z.union([
  z.object({ title: z.string().trim().min(1) }).strict(),
  z.object({ content: z.record(z.string(), z.unknown()) }).strict(),
  z.object({ folderId: z.string().nullable() }).strict(),
]);

export const thumbnailUploadBodySchema = z.object({ file: z.instanceof(Blob) });

export const whiteboardFolderSchema = z.object({ id: z.string(), name: z.string(), parentId: z.string().nullable() });

export const whiteboardFolderListSchema = z.object({ items: z.array(whiteboardFolderSchema) });

export const whiteboardFolderListQuerySchema = z.object({
  page: z.coerce.number().int().positive().default(1),
  limit: z.coerce.number().int().positive().max(100).default(WHITEBOARD_FOLDER_PAGE_SIZE),
  parentId: z.string().optional(),
});

export const createWhiteboardFolderBodySchema = z.object({ name: z.string().trim().min(1), parentId: z.string().nullable() });

export const updateWhiteboardFolderBodySchema = z.union([
  z.object({ name: z.string().trim().min(1) }).strict(),
  z.object({ parentId: z.string().nullable() }).strict(),
]);

export const whiteboardBreadcrumbSchema = z.object({ nodes: z.array(z.object({ id: z.string(), name: z.string() })) });

export type WhiteboardListItem = z.output<typeof whiteboardListItemSchema>;
export type Whiteboard = z.output<typeof whiteboardSchema>;
export type WhiteboardFolder = z.output<typeof whiteboardFolderSchema>;
export type WhiteboardBreadcrumb = z.output<typeof whiteboardBreadcrumbSchema>;
