// The test service's drive: ownership, names, moves that would make a folder its own ancestor,
// all-or-nothing saves from tickets, one-receipt tickets, one-time links, and the seeded PDFs
// as a real PDF reader sees them.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { getDocument, PasswordResponses } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { problemDetailsSchema } from '../../web/app/contracts/problem-details.ts';
import type { DriveListing, DriveNode } from '../../web/app/drive/contracts.ts';
import { SAMPLE_PDF_PASSWORD, sampleFiles } from './areas/drive-sample-files.ts';
import { bearerCall } from './bearer-call.ts';
import { startTestService, type TestService } from './server.ts';

let service: TestService;
let owner: string;
let stranger: string;

beforeAll(async () => {
  service = await startTestService();
  owner = service.sessions.open(service.users[0]!.id).accessToken;
  stranger = service.sessions.open(service.users[2]!.id).accessToken;
});
afterAll(async () => {
  await service?.close();
});

const call = (method: string, path: string, token: string, body?: unknown) => bearerCall(service.origin, method, path, token, body);
const code = (reply: { body: unknown }) => problemDetailsSchema.parse(reply.body).code;
const folder = async (name: string, parentId: string | null = null) => (await call('POST', '/v1/drive/folders', owner, { parentId, name })).body as DriveNode;
const listing = async (query: string, token = owner) => (await call('GET', `/v1/drive/nodes?page=1&limit=100${query}`, token)).body as DriveListing;

async function upload(name: string, type: string, bytes: string, parentId?: string) {
  const form = new FormData();
  form.append('file', new File([bytes], name, { type }));
  if (parentId) form.append('parentId', parentId);
  const response = await fetch(`${service.origin}/v1/drive/files`, { method: 'POST', headers: { Authorization: `Bearer ${owner}` }, body: form });
  return { status: response.status, body: (await response.json()) as DriveNode };
}

describe('drive service', () => {
  test('folders, uploads and listings belong to their owner; names are unique within a folder', async () => {
    const reports = await folder('گزارشها');
    const file = await upload('a.txt', 'text/plain', 'hello', reports.id);
    expect([file.status, file.body.parentId, file.body.sizeBytes, file.body.category]).toEqual([201, reports.id, 5, 'other']);
    expect(code(await upload('A.TXT', 'text/plain', 'x', reports.id))).toBe('CONFLICT');
    expect((await listing(`&parentId=${reports.id}`)).items.map((node) => node.name)).toEqual(['a.txt']);
    expect((await listing('&search=%20PROTECT%20')).items.map((node) => node.name)).toEqual(['protected.pdf']);
    expect(code(await call('GET', `/v1/drive/nodes?page=1&limit=10&parentId=${reports.id}`, stranger))).toBe('NOT_FOUND');
    expect(code(await call('DELETE', `/v1/drive/nodes/${file.body.id}`, stranger))).toBe('NOT_FOUND');
    expect((await listing('', stranger)).items.every((node) => node.parentId === null)).toBe(true);
  });

  test('a folder cannot move into itself or below itself; other moves and renames work', async () => {
    const top = await folder('بالا');
    const middle = await folder('میانه', top.id);
    const bottom = await folder('پایین', middle.id);
    for (const target of [top.id, middle.id, bottom.id]) {
      expect(code(await call('PATCH', `/v1/drive/nodes/${top.id}`, owner, { parentId: target }))).toBe('UNPROCESSABLE');
    }
    expect((await call('PATCH', `/v1/drive/nodes/${bottom.id}`, owner, { parentId: null })).status).toBe(200);
    const crumbs = await call('GET', `/v1/drive/nodes/${middle.id}/breadcrumb`, owner);
    expect(crumbs.body).toEqual({ nodes: [{ id: top.id, name: 'بالا' }, { id: middle.id, name: 'میانه' }] });
    expect(code(await call('PATCH', `/v1/drive/nodes/${middle.id}`, owner, { name: 'guide.pdf', parentId: null }))).toBe('VALIDATION_FAILED');
    expect(code(await call('PATCH', `/v1/drive/nodes/${bottom.id}`, owner, { name: 'guide.pdf' }))).toBe('CONFLICT');
    const search = (await call('GET', '/v1/drive/folders/search?q=%D9%85%DB%8C%D8%A7%D9%86%D9%87&limit=100', owner)).body as { items: { breadcrumb: { name: string }[] }[] };
    expect(search.items.map((item) => item.breadcrumb.map((crumb) => crumb.name))).toEqual([['بالا', 'میانه']]);
    expect((await call('DELETE', `/v1/drive/nodes/${top.id}`, owner)).status).toBe(204);
    expect(code(await call('GET', `/v1/drive/nodes/${middle.id}/breadcrumb`, owner))).toBe('NOT_FOUND');
  });

  test('tickets copy files once; a save with a taken name creates nothing and names the file', async () => {
    const guide = (await listing('')).items.find((node) => node.name === 'guide.pdf')!;
    const ticket = async (destination: string) => ((await call('POST', `/v1/drive/nodes/${guide.id}/transfer-tickets`, owner, { destination })).body as { ticket: string }).ticket;
    const forChat = await ticket('chat');
    expect(code(await call('POST', '/v1/mail/transferred-attachments', owner, { ticket: forChat }))).toBe('FORBIDDEN');
    const chatTicket = await ticket('chat');
    expect(code(await call('POST', '/v1/chat/transferred-attachments', stranger, { ticket: chatTicket }))).toBe('NOT_FOUND');
    const received = await call('POST', '/v1/chat/transferred-attachments', owner, { ticket: chatTicket });
    expect(received.body).toMatchObject({ fileName: 'guide.pdf', category: 'file', mimeType: 'application/pdf' });
    expect(code(await call('POST', '/v1/chat/transferred-attachments', owner, { ticket: chatTicket }))).toBe('NOT_FOUND');

    const attachmentId = (received.body as { id: string }).id;
    expect(code(await call('POST', `/v1/chat/attachments/${attachmentId}/transfer-tickets`, stranger, {}))).toBe('NOT_FOUND');
    const save = async (names: string[]) => {
      const tickets = await Promise.all(names.map(async () => ((await call('POST', `/v1/chat/attachments/${attachmentId}/transfer-tickets`, owner, {})).body as { ticket: string }).ticket));
      return call('POST', '/v1/drive/transferred-files', owner, { files: names.map((name, index) => ({ ticket: tickets[index], name })) });
    };
    const before = (await listing('')).pageInfo.total;
    const refused = await save(['copy.pdf', 'guide.pdf']);
    expect(problemDetailsSchema.parse(refused.body)).toMatchObject({ code: 'CONFLICT', errors: [{ pointer: '/files/1/name' }] });
    expect((await listing('')).pageInfo.total).toBe(before);
    const saved = await save(['copy.pdf']);
    expect([saved.status, (saved.body as { items: DriveNode[] }).items.map((node) => [node.name, node.sizeBytes])]).toEqual([201, [['copy.pdf', guide.sizeBytes]]]);
  });

  test('a download address serves the bytes; a share link serves them once', async () => {
    const notes = (await listing('')).items.find((node) => node.name === 'notes.txt')!;
    const { url } = (await call('GET', `/v1/drive/nodes/${notes.id}/url`, owner)).body as { url: string };
    expect(await (await fetch(url)).text()).toBe('یادداشت نمونه\n');
    const link = (await call('POST', `/v1/drive/nodes/${notes.id}/share-links`, owner)).body as { url: string; expiresAt: string };
    expect(Date.parse(link.expiresAt)).toBeGreaterThan(Date.now());
    expect([(await fetch(link.url)).status, (await fetch(link.url)).status]).toEqual([200, 404]);
  });

  // What the browser says it fetches for: a followed link is a download, the rest previews.
  test.each([
    ['a followed link', 'document', 'attachment'],
    ['a request that names nothing', undefined, 'attachment'],
    ['a picture', 'image', 'inline'],
    ['a frame', 'iframe', 'inline'],
    ['a script', 'empty', 'inline'],
  ])('the download address answers %s as %s, text with its charset', async (_what, destination, disposition) => {
    const notes = (await listing('')).items.find((node) => node.name === 'notes.txt')!;
    const { url } = (await call('GET', `/v1/drive/nodes/${notes.id}/url`, owner)).body as { url: string };
    const response = await fetch(url, { headers: destination ? { 'Sec-Fetch-Dest': destination } : {} });
    expect(response.headers.get('content-disposition')).toBe(`${disposition}; filename*=UTF-8''notes.txt`);
    expect(response.headers.get('content-type')).toBe('text/plain; charset=utf-8');
  });

  test('listing images again and again keeps one preview address each', async () => {
    await upload('picture.png', 'image/png', 'not really a picture');
    const previews = async () => (await listing('')).items.flatMap((node) => (node.previewUrl ? [node.previewUrl] : []));
    const first = await previews();
    const grants = service.drive.grantCount();
    for (let n = 0; n < 20; n++) expect(await previews()).toEqual(first);
    expect(service.drive.grantCount()).toBe(grants);
  });
});

describe('seeded PDFs', () => {
  const bytesOf = (name: string) => new Uint8Array(sampleFiles().find((file) => file.name === name)!.bytes);

  test('the plain one has three pages', async () => {
    const document = await getDocument({ data: bytesOf('guide.pdf'), isEvalSupported: false }).promise;
    expect(document.numPages).toBe(3);
    await document.destroy();
  });

  test('the protected one asks for its password, refuses a wrong one and opens with the right one', async () => {
    const reasons: number[] = [];
    const task = getDocument({ data: bytesOf('protected.pdf'), isEvalSupported: false });
    task.onPassword = (answer: (password: string) => void, reason: number) => {
      reasons.push(reason);
      answer(reasons.length === 1 ? 'wrong' : SAMPLE_PDF_PASSWORD);
    };
    const document = await task.promise;
    expect([reasons, document.numPages]).toEqual([[PasswordResponses.NEED_PASSWORD, PasswordResponses.INCORRECT_PASSWORD], 1]);
    const text = await (await document.getPage(1)).getTextContent();
    expect(text.items.map((item) => ('str' in item ? item.str : '')).join('')).toBe('Secret page');
    await document.destroy();
  });
});
