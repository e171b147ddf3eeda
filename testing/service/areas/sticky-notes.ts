// Each person's sticky notes: listed in pages in creation order, created, patched field by field
// (the chat link fields included) and deleted.
import { randomBytes } from 'node:crypto';
import {
  createStickyNoteBodySchema,
  stickyNoteListQuerySchema,
  stickyNotePatchSchema,
  type StickyNote,
} from '../../../web/app/sticky-notes/contracts.ts';
import { perService } from '../area-state.ts';
import { json, noContent, ProblemReply } from '../replies.ts';
import type { RouteContext, ServiceArea } from '../routing.ts';
import { readBody, unrestricted } from './auth.ts';

interface StoredNote extends StickyNote {
  ownerId: string;
}

export const stickyNoteBookOf = perService(() => new Map<string, StoredNote>());

const publicNote = ({ ownerId: _owner, ...note }: StoredNote): StickyNote => note;

function ownNote(context: RouteContext): StoredNote {
  const { userId } = unrestricted(context);
  const note = stickyNoteBookOf(context.state).get(context.params.noteId ?? '');
  if (!note || note.ownerId !== userId) throw new ProblemReply('NOT_FOUND');
  return note;
}

export const stickyNotesArea: ServiceArea = {
  name: 'sticky-notes',
  routes: {
    'GET /v1/sticky-notes': (context) => {
      const { userId } = unrestricted(context);
      const { page, limit } = readBody(stickyNoteListQuerySchema, Object.fromEntries(context.url.searchParams));
      const all = [...stickyNoteBookOf(context.state).values()].filter((note) => note.ownerId === userId);
      return json({ items: all.slice((page - 1) * limit, page * limit).map(publicNote), pageInfo: { total: all.length } });
    },
    'POST /v1/sticky-notes': (context) => {
      const { userId } = unrestricted(context);
      const body = readBody(createStickyNoteBodySchema, context.body);
      const note: StoredNote = {
        id: randomBytes(9).toString('hex'),
        ownerId: userId,
        title: null,
        ...body,
        isActive: true,
        chatLinkedConversationId: null,
        chatLinkedMessageId: null,
      };
      stickyNoteBookOf(context.state).set(note.id, note);
      return json(publicNote(note), 201);
    },
    'PATCH /v1/sticky-notes/{noteId}': (context) => {
      const note = ownNote(context);
      Object.assign(note, readBody(stickyNotePatchSchema, context.body));
      return json(publicNote(note));
    },
    'DELETE /v1/sticky-notes/{noteId}': (context) => {
      stickyNoteBookOf(context.state).delete(ownNote(context).id);
      return noContent;
    },
  },
};
