// Whiteboards and their folders: each person's own boards with a version that counts content
// changes, thumbnails served from the service, and a folder tree in which a folder never moves
// into its own branch. Deleting a folder deletes its branch with its boards.
import { randomBytes } from 'node:crypto';
import {
  createWhiteboardBodySchema,
  createWhiteboardFolderBodySchema,
  updateWhiteboardBodySchema,
  updateWhiteboardFolderBodySchema,
  whiteboardFolderListQuerySchema,
  whiteboardListQuerySchema,
  type Whiteboard,
  type WhiteboardFolder,
} from '../../../web/app/whiteboard/contracts.ts';
import { perService } from '../area-state.ts';
import { json, noContent, ProblemReply } from '../replies.ts';
import type { RouteContext, ServiceArea } from '../routing.ts';
import { readBody, unrestricted } from './auth.ts';

export const THUMBNAIL_PREFIX = '/storage/whiteboard-thumbnails/';

interface StoredBoard extends Whiteboard {
  ownerId: string;
}

interface StoredFolder extends WhiteboardFolder {
  ownerId: string;
}

export interface WhiteboardBook {
  boards: Map<string, StoredBoard>;
  folders: Map<string, StoredFolder>;
  thumbnails: Map<string, { type: string; bytes: Buffer }>;
}

export const whiteboardBookOf = perService((): WhiteboardBook => ({ boards: new Map(), folders: new Map(), thumbnails: new Map() }));

const newId = () => randomBytes(9).toString('hex');

// Service time never runs backwards and two changes never share a time.
let lastTime = 0;
function now(): string {
  lastTime = Math.max(Date.now(), lastTime + 1);
  return new Date(lastTime).toISOString();
}

const publicBoard = ({ ownerId: _owner, ...board }: StoredBoard): Whiteboard => board;
const listItem = ({ content: _content, ...item }: Whiteboard) => item;
const publicFolder = ({ ownerId: _owner, ...folder }: StoredFolder): WhiteboardFolder => folder;

function ownBoard(context: RouteContext): StoredBoard {
  const { userId } = unrestricted(context);
  const board = whiteboardBookOf(context.state).boards.get(context.params.boardId ?? '');
  if (!board || board.ownerId !== userId) throw new ProblemReply('NOT_FOUND');
  return board;
}

function ownFolder(context: RouteContext, userId: string, id: string): StoredFolder {
  const folder = whiteboardBookOf(context.state).folders.get(id);
  if (!folder || folder.ownerId !== userId) throw new ProblemReply('NOT_FOUND', { detail: 'The folder does not exist.' });
  return folder;
}

// The folder itself and its ancestors, from the folder up.
function ancestry(book: WhiteboardBook, id: string | null): string[] {
  const chain: string[] = [];
  for (let current = id; current !== null; current = book.folders.get(current)?.parentId ?? null) {
    if (chain.includes(current)) break;
    chain.push(current);
  }
  return chain;
}

function branch(book: WhiteboardBook, id: string): Set<string> {
  const ids = new Set([id]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const folder of book.folders.values()) {
      if (folder.parentId !== null && ids.has(folder.parentId) && !ids.has(folder.id)) {
        ids.add(folder.id);
        grew = true;
      }
    }
  }
  return ids;
}

function thumbnailFile(form: FormData): Blob {
  const file = form.get('file');
  if (!(file instanceof Blob) || file.size === 0) throw new ProblemReply('VALIDATION_FAILED', { errors: [{ pointer: '/file', detail: 'A file is required.' }] });
  if (!/^image\/(png|webp)$/.test(file.type)) throw new ProblemReply('UNPROCESSABLE', { detail: 'A thumbnail is a PNG or WebP image.' });
  return file;
}

export const whiteboardsArea: ServiceArea = {
  name: 'whiteboards',
  routes: {
    'GET /v1/whiteboards': (context) => {
      const { userId } = unrestricted(context);
      const query = readBody(whiteboardListQuerySchema, Object.fromEntries(context.url.searchParams));
      const search = query.search?.trim().toLowerCase() ?? '';
      const all = [...whiteboardBookOf(context.state).boards.values()]
        .filter((board) => board.ownerId === userId)
        .filter((board) => (search ? board.title.toLowerCase().includes(search) : board.folderId === (query.folderId ?? null)))
        .sort((a, b) => b.updatedAt.localeCompare(a.updatedAt));
      const start = (query.page - 1) * query.limit;
      return json({ items: all.slice(start, start + query.limit).map((board) => listItem(publicBoard(board))), pageInfo: { total: all.length } });
    },
    'POST /v1/whiteboards': (context) => {
      const { userId } = unrestricted(context);
      const body = readBody(createWhiteboardBodySchema, context.body);
      if (body.folderId !== null) ownFolder(context, userId, body.folderId);
      const board: StoredBoard = { id: newId(), ownerId: userId, title: 'بوم بدون عنوان', folderId: body.folderId, content: body.content, updatedAt: now(), version: 1, thumbnailUrl: null };
      whiteboardBookOf(context.state).boards.set(board.id, board);
      return json(publicBoard(board), 201);
    },
    'GET /v1/whiteboards/{boardId}': (context) => json(publicBoard(ownBoard(context))),
    'PATCH /v1/whiteboards/{boardId}': (context) => {
      const board = ownBoard(context);
      const body = readBody(updateWhiteboardBodySchema, context.body);
      if ('title' in body) board.title = body.title;
      if ('content' in body) {
        board.content = body.content;
        board.version = (board.version ?? 0) + 1;
      }
      if ('folderId' in body) {
        if (body.folderId !== null) ownFolder(context, board.ownerId, body.folderId);
        board.folderId = body.folderId;
      }
      board.updatedAt = now();
      return json(publicBoard(board));
    },
    'DELETE /v1/whiteboards/{boardId}': (context) => {
      whiteboardBookOf(context.state).boards.delete(ownBoard(context).id);
      return noContent;
    },
    'PUT /v1/whiteboards/{boardId}/thumbnail': async (context) => {
      const board = ownBoard(context);
      const type = context.request.headers['content-type'] ?? '';
      if (!type.startsWith('multipart/form-data')) throw new ProblemReply('MALFORMED_REQUEST', { detail: 'Send the file as multipart form data.' });
      const file = thumbnailFile(await new Response(new Uint8Array(context.rawBody), { headers: { 'Content-Type': type } }).formData());
      const key = `${board.id}-${newId()}`;
      const book = whiteboardBookOf(context.state);
      book.thumbnails.set(key, { type: file.type, bytes: Buffer.from(await file.arrayBuffer()) });
      board.thumbnailUrl = `${context.origin}${THUMBNAIL_PREFIX}${key}`;
      return json(publicBoard(board));
    },
    [`GET ${THUMBNAIL_PREFIX}{key}`]: (context) => {
      const thumbnail = whiteboardBookOf(context.state).thumbnails.get(context.params.key ?? '');
      if (!thumbnail) throw new ProblemReply('NOT_FOUND');
      return { status: 200, body: thumbnail.bytes, contentType: thumbnail.type };
    },
    'GET /v1/whiteboard-folders': (context) => {
      const { userId } = unrestricted(context);
      const query = readBody(whiteboardFolderListQuerySchema, Object.fromEntries(context.url.searchParams));
      const items = [...whiteboardBookOf(context.state).folders.values()]
        .filter((folder) => folder.ownerId === userId && folder.parentId === (query.parentId ?? null))
        .sort((a, b) => a.name.localeCompare(b.name, 'fa'))
        .slice((query.page - 1) * query.limit, query.page * query.limit);
      return json({ items: items.map(publicFolder) });
    },
    'POST /v1/whiteboard-folders': (context) => {
      const { userId } = unrestricted(context);
      const body = readBody(createWhiteboardFolderBodySchema, context.body);
      if (body.parentId !== null) ownFolder(context, userId, body.parentId);
      const folder: StoredFolder = { id: newId(), ownerId: userId, name: body.name, parentId: body.parentId };
      whiteboardBookOf(context.state).folders.set(folder.id, folder);
      return json(publicFolder(folder), 201);
    },
    'PATCH /v1/whiteboard-folders/{folderId}': (context) => {
      const { userId } = unrestricted(context);
      const book = whiteboardBookOf(context.state);
      const folder = ownFolder(context, userId, context.params.folderId ?? '');
      const body = readBody(updateWhiteboardFolderBodySchema, context.body);
      if ('name' in body) folder.name = body.name;
      if ('parentId' in body) {
        if (body.parentId !== null) ownFolder(context, userId, body.parentId);
        if (ancestry(book, body.parentId).includes(folder.id)) {
          throw new ProblemReply('CONFLICT', { detail: 'A folder cannot move into itself or one of its sub-folders.' });
        }
        folder.parentId = body.parentId;
      }
      return json(publicFolder(folder));
    },
    'DELETE /v1/whiteboard-folders/{folderId}': (context) => {
      const { userId } = unrestricted(context);
      const book = whiteboardBookOf(context.state);
      const doomed = branch(book, ownFolder(context, userId, context.params.folderId ?? '').id);
      for (const id of doomed) book.folders.delete(id);
      for (const board of [...book.boards.values()]) if (board.folderId !== null && doomed.has(board.folderId)) book.boards.delete(board.id);
      return noContent;
    },
    'GET /v1/whiteboard-folders/{folderId}/breadcrumb': (context) => {
      const { userId } = unrestricted(context);
      const book = whiteboardBookOf(context.state);
      const chain = ancestry(book, ownFolder(context, userId, context.params.folderId ?? '').id).reverse();
      return json({ nodes: chain.map((id) => ({ id, name: book.folders.get(id)?.name ?? '' })) });
    },
  },
};
