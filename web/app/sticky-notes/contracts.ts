// The sticky-note records of the service, shared with the test service.
import { z } from 'zod';

export const STICKY_NOTE_MIN_WIDTH = 200;
export const STICKY_NOTE_MIN_HEIGHT = 120;
export const STICKY_NOTE_DEFAULT_SIZE = { width: 400, height: 250 } as const;

export const stickyNoteColorsSchema = z.object({
  id: z.string(),
  colorHeader: z.string(),
  colorBody: z.string(),
  colorText: z.string(),
});

export const stickyNotePositionSchema = z.object({ x: z.number(), y: z.number() });
export const stickyNoteSizeSchema = z.object({ width: z.number(), height: z.number() });

export const stickyNoteSchema = z.object({
  id: z.string(),
  title: z.string().nullable(),
  body: z.string(),
  colors: stickyNoteColorsSchema,
  position: stickyNotePositionSchema,
  size: stickyNoteSizeSchema,
  isActive: z.boolean(),
  chatLinkedConversationId: z.string().nullable(),
  chatLinkedMessageId: z.string().nullable(),
});

export const stickyNotePageSchema = z.object({
  items: z.array(stickyNoteSchema),
  pageInfo: z.object({ total: z.number().int().nonnegative() }),
});

export const stickyNoteListQuerySchema = z.object({
  page: z.coerce.number().int().positive().default(1),
  limit: z.coerce.number().int().positive().max(100).default(100),
});

export const createStickyNoteBodySchema = z.object({
  body: z.string(),
  colors: stickyNoteColorsSchema,
  position: stickyNotePositionSchema,
  size: stickyNoteSizeSchema,
});

export const stickyNotePatchSchema = z
  .object({
    title: z.string().nullable(),
    body: z.string(),
    colors: stickyNoteColorsSchema,
    position: stickyNotePositionSchema,
    size: stickyNoteSizeSchema,
    isActive: z.boolean(),
    chatLinkedConversationId: z.string().nullable(),
    chatLinkedMessageId: z.string().nullable(),
  })
  .partial()
  .strict();

export type StickyNote = z.output<typeof stickyNoteSchema>;
export type StickyNoteColors = z.output<typeof stickyNoteColorsSchema>;
export type StickyNotePosition = z.output<typeof stickyNotePositionSchema>;
export type StickyNoteSize = z.output<typeof stickyNoteSizeSchema>;
export type StickyNoteUpdate = z.input<typeof stickyNotePatchSchema>;
// What the board schedules; the chat link fields go straight to the service.
export type StickyNotePatch = Partial<Pick<StickyNote, 'title' | 'body' | 'colors' | 'position' | 'size' | 'isActive'>>;
