// The sticky-note endpoints of the main API.
import { defineEndpoint } from '../api/endpoints';
import {
  createStickyNoteBodySchema,
  stickyNoteListQuerySchema,
  stickyNotePageSchema,
  stickyNotePatchSchema,
  stickyNoteSchema,
} from './contracts';

export const STICKY_NOTES_KEY = ['/v1/sticky-notes'] as const;
export const STICKY_NOTES_ALL_KEY = ['/v1/sticky-notes', 'all'] as const;

export const listStickyNotes = defineEndpoint({
  operation: 'listStickyNotes',
  method: 'GET',
  path: '/v1/sticky-notes',
  query: stickyNoteListQuerySchema,
  answer: stickyNotePageSchema,
});

export const createStickyNote = defineEndpoint({
  operation: 'createStickyNote',
  method: 'POST',
  path: '/v1/sticky-notes',
  body: createStickyNoteBodySchema,
  answer: stickyNoteSchema,
});

export const updateStickyNote = defineEndpoint({
  operation: 'updateStickyNote',
  method: 'PATCH',
  path: '/v1/sticky-notes/{noteId}',
  body: stickyNotePatchSchema,
  answer: stickyNoteSchema,
});

export const deleteStickyNote = defineEndpoint({
  operation: 'deleteStickyNote',
  method: 'DELETE',
  path: '/v1/sticky-notes/{noteId}',
});
