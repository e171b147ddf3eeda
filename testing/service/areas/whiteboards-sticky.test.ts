// The whiteboard and sticky-note areas through plain HTTP as the client sends them.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { problemDetailsSchema } from '../../../web/app/contracts/problem-details.ts';
import { stickyNotePageSchema, stickyNoteSchema } from '../../../web/app/sticky-notes/contracts.ts';
import { whiteboardBreadcrumbSchema, whiteboardFolderSchema, whiteboardPageSchema, whiteboardSchema } from '../../../web/app/whiteboard/contracts.ts';
import { bearerCall, signInEveryone } from '../bearer-call.ts';
import { startTestService, type TestService } from '../server.ts';

let service: TestService;
let tokens: Record<string, string>;
const DEMO = 'demo@demo.qiro.test';
const SECOND = 'person@second.qiro.test';

beforeAll(async () => {
  service = await startTestService();
  tokens = await signInEveryone(service);
});
afterAll(() => service?.close());

const call = (who: string, method: string, path: string, body?: unknown) => bearerCall(service.origin, method, path, tokens[who]!, body);

const folder = async (name: string, parentId: string | null) => whiteboardFolderSchema.parse((await call(DEMO, 'POST', '/v1/whiteboard-folders', { name, parentId })).body);

describe('whiteboards', () => {
  test('content changes raise the version and the change time; title and moves do not change the version', async () => {
    const created = whiteboardSchema.parse((await call(DEMO, 'POST', '/v1/whiteboards', { timezone: 'Asia/Tehran', content: {}, folderId: null })).body);
    const saved = whiteboardSchema.parse((await call(DEMO, 'PATCH', `/v1/whiteboards/${created.id}`, { content: { elements: [1] } })).body);
    const renamed = whiteboardSchema.parse((await call(DEMO, 'PATCH', `/v1/whiteboards/${created.id}`, { title: 'Plan' })).body);
    expect([created.version, saved.version, renamed.version]).toEqual([1, 2, 2]);
    expect(saved.updatedAt > created.updatedAt && renamed.updatedAt > saved.updatedAt).toBe(true);
    expect((await call(DEMO, 'PATCH', `/v1/whiteboards/${created.id}`, { title: '   ' })).status).toBe(400);
    expect((await call(SECOND, 'GET', `/v1/whiteboards/${created.id}`)).status).toBe(404);
  });

  test('a folder cannot move into itself or its own branch; elsewhere it can', async () => {
    const top = await folder('top', null);
    const child = await folder('child', top.id);
    const grandchild = await folder('grandchild', child.id);
    for (const target of [top.id, child.id, grandchild.id]) {
      const refused = await call(DEMO, 'PATCH', `/v1/whiteboard-folders/${top.id}`, { parentId: target });
      expect([refused.status, problemDetailsSchema.parse(refused.body).code]).toEqual([409, 'CONFLICT']);
    }
    const other = await folder('other', null);
    expect((await call(DEMO, 'PATCH', `/v1/whiteboard-folders/${child.id}`, { parentId: other.id })).status).toBe(200);
    const crumbs = whiteboardBreadcrumbSchema.parse((await call(DEMO, 'GET', `/v1/whiteboard-folders/${grandchild.id}/breadcrumb`)).body);
    expect(crumbs.nodes.map((node) => node.name)).toEqual(['other', 'child', 'grandchild']);
  });

  test('deleting a folder deletes its branch and the boards in it; search ignores folders', async () => {
    const top = await folder('doomed', null);
    const child = await folder('inner', top.id);
    const board = whiteboardSchema.parse((await call(DEMO, 'POST', '/v1/whiteboards', { timezone: 'UTC', content: {}, folderId: child.id })).body);
    await call(DEMO, 'PATCH', `/v1/whiteboards/${board.id}`, { title: 'findable-board' });
    const found = whiteboardPageSchema.parse((await call(DEMO, 'GET', '/v1/whiteboards?search=FINDABLE')).body);
    expect(found.items.map((item) => item.id)).toEqual([board.id]);
    expect((await call(DEMO, 'DELETE', `/v1/whiteboard-folders/${top.id}`)).status).toBe(204);
    expect([(await call(DEMO, 'GET', `/v1/whiteboards/${board.id}`)).status, (await call(DEMO, 'GET', `/v1/whiteboard-folders/${child.id}/breadcrumb`)).status]).toEqual([404, 404]);
  });

  test('a thumbnail is stored and served; anything but an image is refused', async () => {
    const board = whiteboardSchema.parse((await call(DEMO, 'POST', '/v1/whiteboards', { timezone: 'UTC', content: {}, folderId: null })).body);
    const upload = (type: string) => {
      const form = new FormData();
      form.set('file', new Blob([new Uint8Array([1, 2, 3])], { type }), 'thumb');
      return fetch(`${service.origin}/v1/whiteboards/${board.id}/thumbnail`, { method: 'PUT', headers: { Authorization: `Bearer ${tokens[DEMO]}` }, body: form });
    };
    expect((await upload('text/html')).status).toBe(422);
    const stored = whiteboardSchema.parse(await (await upload('image/webp')).json());
    const served = await fetch(stored.thumbnailUrl!);
    expect([served.status, served.headers.get('content-type'), [...new Uint8Array(await served.arrayBuffer())]]).toEqual([200, 'image/webp', [1, 2, 3]]);
  });
});

describe('sticky notes', () => {
  test('notes are the owner’s, listed in pages, patched field by field and deleted', async () => {
    const colors = { id: 'color-yellow', colorHeader: '#FFEFBE', colorBody: '#FFF5DF', colorText: '#18181A' };
    const made = [];
    for (let index = 0; index < 3; index += 1) {
      made.push(stickyNoteSchema.parse((await call(DEMO, 'POST', '/v1/sticky-notes', { body: `<p>${index}</p>`, colors, position: { x: 0, y: 0 }, size: { width: 400, height: 250 } })).body));
    }
    const second = stickyNotePageSchema.parse((await call(DEMO, 'GET', '/v1/sticky-notes?page=2&limit=2')).body);
    expect([second.items.map((note) => note.body), second.pageInfo.total]).toEqual([['<p>2</p>'], 3]);
    const patched = stickyNoteSchema.parse((await call(DEMO, 'PATCH', `/v1/sticky-notes/${made[0]!.id}`, { title: 'T', chatLinkedMessageId: 'm1' })).body);
    expect([patched.title, patched.body, patched.chatLinkedMessageId]).toEqual(['T', '<p>0</p>', 'm1']);
    expect((await call(DEMO, 'PATCH', `/v1/sticky-notes/${made[0]!.id}`, { id: 'other' })).status).toBe(400);
    expect((await call(SECOND, 'PATCH', `/v1/sticky-notes/${made[0]!.id}`, { title: 'x' })).status).toBe(404);
    expect((await call(DEMO, 'DELETE', `/v1/sticky-notes/${made[1]!.id}`)).status).toBe(204);
    expect(stickyNotePageSchema.parse((await call(DEMO, 'GET', '/v1/sticky-notes')).body).pageInfo.total).toBe(2);
  });
});
