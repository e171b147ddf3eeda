// The drive's service side: each person's tree of folders and files, uploads (one multipart
// field `file`), short-lived download addresses and one-time share links, and the transfer
// tickets through which files are copied between the drive, chat and mail. The chat and mail
// sides of a transfer (their attachment tickets and receipts) are kept here too, in books of
// attachments that only transfers and tests fill.
import { randomBytes, randomUUID } from 'node:crypto';
import {
  attachmentTicketBodySchema,
  createFolderBodySchema,
  DRIVE_CATEGORIES,
  driveTicketBodySchema,
  folderSearchQuerySchema,
  listNodesQuerySchema,
  receiveTicketBodySchema,
  saveTransferredFilesBodySchema,
  updateNodeBodySchema,
  type DriveCategory,
  type DriveNode,
  type MailAttachmentRecord,
  type TransferDestination,
} from '../../../web/app/drive/contracts.ts';
import { chatAttachmentLimit, isMailAttachmentMediaType, MAIL_ATTACHMENT_MAX_BYTES } from '../../../web/app/contracts/attachments.ts';
import { json, noContent, ProblemReply } from '../replies.ts';
import type { RouteContext, ServiceArea } from '../routing.ts';
import { readBody, unrestricted } from './auth.ts';
import { sampleFiles } from './drive-sample-files.ts';
import { dispositionFor, dispositionHeader, type Disposition } from './file-disposition.ts';
import { mailAttachmentFile, signedMailDownload } from './mail-attachments.ts';
import { mayReadMailAttachment } from './mail.ts';

export const DRIVE_STORAGE_PREFIX = '/storage/drive/';
export const DRIVE_SHARE_PREFIX = '/share/drive/';
const ADDRESS_LIFETIME_MS = 5 * 60_000;
const SHARE_LIFETIME_MS = 24 * 3600_000;
export const DRIVE_QUOTA_BYTES = 1024 * 1024 * 1024;

interface StoredNode {
  id: string;
  ownerId: string;
  kind: 'folder' | 'file';
  name: string;
  parentId: string | null;
  mimeType: string | null;
  bytes: Buffer | null;
  updatedAt: string;
}

interface StoredAttachment {
  id: string;
  ownerId: string;
  fileName: string;
  mimeType: string;
  bytes: Buffer;
  createdAt: string;
}

type AttachmentReader = (kind: 'chat' | 'mail', ownerId: string, id: string) => { fileName: string; mimeType: string; bytes: Buffer } | null;

type TicketSource = { kind: 'drive'; id: string; destination: TransferDestination } | { kind: 'chat' | 'mail'; id: string };

interface Ticket {
  ownerId: string;
  source: TicketSource;
}

interface Grant {
  nodeId: string;
  expiresAt: number;
  oneTime: boolean;
}

const WORD_TYPES = new Set(['application/msword', 'application/vnd.openxmlformats-officedocument.wordprocessingml.document']);
const EXCEL_TYPES = new Set(['application/vnd.ms-excel', 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet', 'text/csv']);

export function categoryOf(mimeType: string | null): DriveCategory {
  const type = (mimeType ?? '').split(';', 1)[0]!.trim().toLowerCase();
  if (type === 'application/pdf') return 'pdf';
  if (WORD_TYPES.has(type)) return 'docx';
  if (EXCEL_TYPES.has(type)) return 'excel';
  for (const major of ['image', 'audio', 'video'] as const) if (type.startsWith(`${major}/`)) return major;
  return 'other';
}

const now = () => new Date().toISOString();
const token = () => randomBytes(18).toString('base64url');
const sameName = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();
const collator = new Intl.Collator('fa');
const folderKey = (ownerId: string, parentId: string | null) => `${ownerId}/${parentId ?? ''}`;

function nameConflict(pointer: string): ProblemReply {
  return new ProblemReply('CONFLICT', { detail: 'A node with this name exists in the folder.', errors: [{ pointer, detail: 'name taken' }] });
}

export class DriveBook {
  readonly nodes = new Map<string, StoredNode>();
  readonly mailAttachments = new Map<string, StoredAttachment>();
  readonly #tickets = new Map<string, Ticket>();
  readonly #grants = new Map<string, Grant>();
  #grantsSweptAt = 0;
  readonly #previewKeys = new Map<string, string>();
  readonly #seeded = new Set<string>();
  // Each folder's children and each person's bytes, kept beside the nodes so that large folders stay quick.
  readonly #children = new Map<string, Set<string>>();
  readonly #used = new Map<string, number>();
  quotaBytes = DRIVE_QUOTA_BYTES;

  // Everyone's drive starts with the sample files in the root.
  seedFor(ownerId: string): void {
    if (this.#seeded.has(ownerId)) return;
    this.#seeded.add(ownerId);
    for (const file of sampleFiles()) this.addFile(ownerId, null, file.name, file.mimeType, file.bytes);
  }

  addFolder(ownerId: string, parentId: string | null, name: string): StoredNode {
    this.#checkParent(ownerId, parentId);
    this.#checkFree(ownerId, parentId, name, '/name');
    return this.#store({ id: randomUUID(), ownerId, kind: 'folder', name, parentId, mimeType: null, bytes: null, updatedAt: now() });
  }

  addFile(ownerId: string, parentId: string | null, name: string, mimeType: string | null, bytes: Buffer, pointer = '/file'): StoredNode {
    this.#checkParent(ownerId, parentId);
    this.#checkFree(ownerId, parentId, name, pointer);
    if (this.usedBytes(ownerId) + bytes.length > this.quotaBytes) throw new ProblemReply('QUOTA_EXCEEDED');
    return this.#store({ id: randomUUID(), ownerId, kind: 'file', name, parentId, mimeType, bytes, updatedAt: now() });
  }

  childrenOf(ownerId: string, parentId: string | null): StoredNode[] {
    return [...(this.#children.get(folderKey(ownerId, parentId)) ?? [])].map((id) => this.nodes.get(id)!);
  }

  usedBytes(ownerId: string): number {
    return this.#used.get(ownerId) ?? 0;
  }

  node(ownerId: string, id: string): StoredNode {
    const node = this.nodes.get(id);
    if (!node || node.ownerId !== ownerId) throw new ProblemReply('NOT_FOUND');
    return node;
  }

  chain(ownerId: string, folderId: string): StoredNode[] {
    const chain: StoredNode[] = [];
    for (let node: StoredNode | null = this.node(ownerId, folderId); node; node = node.parentId ? this.node(ownerId, node.parentId) : null) chain.unshift(node);
    return chain;
  }

  rename(ownerId: string, id: string, name: string): StoredNode {
    const node = this.node(ownerId, id);
    if (!sameName(node.name, name)) this.#checkFree(ownerId, node.parentId, name, '/name');
    return this.#touch(node, { name });
  }

  move(ownerId: string, id: string, parentId: string | null): StoredNode {
    const node = this.node(ownerId, id);
    this.#checkParent(ownerId, parentId);
    // A folder may not become its own ancestor.
    if (parentId !== null && node.kind === 'folder' && this.chain(ownerId, parentId).some((folder) => folder.id === node.id)) {
      throw new ProblemReply('UNPROCESSABLE', { detail: 'A folder cannot move into itself.', errors: [{ pointer: '/parentId', detail: 'inside the moved folder' }] });
    }
    if (node.parentId === parentId) return node;
    this.#checkFree(ownerId, parentId, node.name, '/parentId');
    this.#link(node, false);
    this.#touch(node, { parentId });
    this.#link(node, true);
    return node;
  }

  remove(ownerId: string, id: string): void {
    const node = this.node(ownerId, id);
    for (const child of this.childrenOf(ownerId, node.id)) this.remove(ownerId, child.id);
    this.#link(node, false);
    this.#used.set(ownerId, this.usedBytes(ownerId) - (node.bytes?.length ?? 0));
    this.nodes.delete(node.id);
  }

  grant(nodeId: string, oneTime: boolean): { key: string; expiresAt: number } {
    this.#forgetExpiredGrants();
    const key = token();
    const expiresAt = Date.now() + (oneTime ? SHARE_LIFETIME_MS : ADDRESS_LIFETIME_MS);
    this.#grants.set(key, { nodeId, expiresAt, oneTime });
    return { key, expiresAt };
  }

  // A listing shows each image's preview address; while one has half its life left, every listing
  // shows that one again.
  previewGrant(nodeId: string): string {
    const key = this.#previewKeys.get(nodeId);
    const grant = key === undefined ? undefined : this.#grants.get(key);
    if (key !== undefined && grant && grant.expiresAt - Date.now() > ADDRESS_LIFETIME_MS / 2) return key;
    const fresh = this.grant(nodeId, false).key;
    this.#previewKeys.set(nodeId, fresh);
    return fresh;
  }

  // Spent grants go at most once a second.
  #forgetExpiredGrants(): void {
    const now = Date.now();
    if (now - this.#grantsSweptAt < 1_000) return;
    this.#grantsSweptAt = now;
    for (const [key, grant] of this.#grants) if (grant.expiresAt < now || !this.nodes.has(grant.nodeId)) this.#grants.delete(key);
    for (const [nodeId, key] of this.#previewKeys) if (!this.#grants.has(key)) this.#previewKeys.delete(nodeId);
  }

  grantCount(): number {
    return this.#grants.size;
  }

  redeem(key: string, oneTime: boolean): StoredNode {
    const grant = this.#grants.get(key);
    if (!grant || grant.oneTime !== oneTime) throw new ProblemReply('NOT_FOUND');
    if (grant.expiresAt < Date.now()) throw new ProblemReply('GONE');
    if (grant.oneTime) this.#grants.delete(key);
    const node = this.nodes.get(grant.nodeId);
    if (!node?.bytes) throw new ProblemReply('NOT_FOUND');
    return node;
  }

  issueTicket(ownerId: string, source: TicketSource): string {
    const ticket = token();
    this.#tickets.set(ticket, { ownerId, source });
    return ticket;
  }

  // A ticket is good for one receipt, by the person it was issued to. An attachment's bytes are
  // its own area's: `readAttachment` reads them.
  takeTicket(ownerId: string, ticket: string, pointer: string, readAttachment: AttachmentReader): { fileName: string; mimeType: string; bytes: Buffer; source: TicketSource } {
    const held = this.#tickets.get(ticket);
    if (!held || held.ownerId !== ownerId) throw new ProblemReply('NOT_FOUND', { errors: [{ pointer, detail: 'unknown ticket' }] });
    this.#tickets.delete(ticket);
    const { source } = held;
    if (source.kind === 'drive') {
      const node = this.nodes.get(source.id);
      if (!node?.bytes) throw new ProblemReply('NOT_FOUND');
      return { fileName: node.name, mimeType: node.mimeType ?? 'application/octet-stream', bytes: node.bytes, source };
    }
    const attachment = readAttachment(source.kind, ownerId, source.id);
    if (!attachment) throw new ProblemReply('NOT_FOUND');
    return { fileName: attachment.fileName, mimeType: attachment.mimeType, bytes: attachment.bytes, source };
  }

  #checkParent(ownerId: string, parentId: string | null): void {
    if (parentId !== null && this.node(ownerId, parentId).kind !== 'folder') {
      throw new ProblemReply('UNPROCESSABLE', { errors: [{ pointer: '/parentId', detail: 'not a folder' }] });
    }
  }

  #checkFree(ownerId: string, parentId: string | null, name: string, pointer: string): void {
    if (this.childrenOf(ownerId, parentId).some((node) => sameName(node.name, name))) throw nameConflict(pointer);
  }

  #link(node: StoredNode, linked: boolean): void {
    const key = folderKey(node.ownerId, node.parentId);
    let children = this.#children.get(key);
    if (!children) this.#children.set(key, (children = new Set()));
    if (linked) children.add(node.id);
    else children.delete(node.id);
  }

  #store(node: StoredNode): StoredNode {
    this.nodes.set(node.id, node);
    this.#link(node, true);
    this.#used.set(node.ownerId, this.usedBytes(node.ownerId) + (node.bytes?.length ?? 0));
    if (node.parentId) this.#touch(this.nodes.get(node.parentId)!, {});
    return node;
  }

  #touch(node: StoredNode, change: Partial<StoredNode>): StoredNode {
    Object.assign(node, change, { updatedAt: now() });
    return node;
  }
}

function record(context: RouteContext, node: StoredNode): DriveNode {
  const category = node.kind === 'file' ? categoryOf(node.mimeType) : undefined;
  return {
    id: node.id,
    kind: node.kind,
    name: node.name,
    parentId: node.parentId,
    ...(category ? { category } : {}),
    sizeBytes: node.bytes?.length ?? 0,
    mimeType: node.mimeType,
    ...(category === 'image' ? { previewUrl: `${context.origin}${DRIVE_STORAGE_PREFIX}${context.state.drive.previewGrant(node.id)}` } : {}),
    updatedAt: node.updatedAt,
  };
}

// Folders first, then by name.
function ordered(nodes: StoredNode[]): StoredNode[] {
  return [...nodes].sort((a, b) => (a.kind === b.kind ? collator.compare(a.name, b.name) : a.kind === 'folder' ? -1 : 1));
}

function signedIn(context: RouteContext): { userId: string; drive: DriveBook } {
  const { userId } = unrestricted(context);
  context.state.drive.seedFor(userId);
  return { userId, drive: context.state.drive };
}

async function uploadedFile(context: RouteContext): Promise<{ file: File; parentId: string | null }> {
  const type = context.request.headers['content-type'] ?? '';
  if (!type.startsWith('multipart/form-data')) throw new ProblemReply('MALFORMED_REQUEST', { detail: 'Send the file as multipart form data.' });
  const form = await new Response(new Uint8Array(context.rawBody), { headers: { 'Content-Type': type } }).formData();
  const file = form.get('file');
  if (!(file instanceof File)) throw new ProblemReply('VALIDATION_FAILED', { errors: [{ pointer: '/file', detail: 'A file is required.' }] });
  const parentId = form.get('parentId');
  return { file, parentId: typeof parentId === 'string' && parentId !== '' ? parentId : null };
}

function mailRecord(context: RouteContext, attachment: StoredAttachment): MailAttachmentRecord {
  const address = signedMailDownload(context.state, context.origin, attachment.id);
  return {
    id: attachment.id,
    messageId: null,
    fileName: attachment.fileName,
    fileSize: attachment.bytes.length,
    mimeType: attachment.mimeType,
    createdAt: attachment.createdAt,
    url: address.url,
    urlExpiresAt: address.expiresAt,
  };
}

const attachmentReaderOf = (context: RouteContext): AttachmentReader => {
  const { attachments, store } = context.state.chat;
  return (kind, userId, id) => {
    if (kind === 'chat') return attachments.readableFile(userId, id, (reader, attachmentId) => store.showsAttachment(reader, attachmentId));
    const file = mayReadMailAttachment(context.state, id, userId) ? mailAttachmentFile(context.state, id) : undefined;
    return file ? { fileName: file.name, mimeType: file.type, bytes: file.bytes } : null;
  };
};

// Text without a declared charset is the UTF-8 it was stored as.
function contentTypeOf(mimeType: string | null): string {
  const type = mimeType ?? 'application/octet-stream';
  return /^text\//i.test(type) && !/;\s*charset=/i.test(type) ? `${type}; charset=utf-8` : type;
}

function fileReply(node: { name: string; mimeType: string | null; bytes: Buffer | null }, disposition: Disposition) {
  return {
    status: 200,
    body: node.bytes ?? Buffer.alloc(0),
    contentType: contentTypeOf(node.mimeType),
    headers: dispositionHeader(disposition, node.name),
  };
}

function attachmentTicket(context: RouteContext, kind: 'chat' | 'mail') {
  const { userId, drive } = signedIn(context);
  readBody(attachmentTicketBodySchema, context.body ?? {});
  const id = context.params.id ?? '';
  if (attachmentReaderOf(context)(kind, userId, id) === null) throw new ProblemReply('NOT_FOUND');
  return json({ ticket: drive.issueTicket(userId, { kind, id }) }, 201);
}

export const driveArea: ServiceArea = {
  name: 'drive',
  routes: {
    'GET /v1/drive/usage': (context) => {
      const { userId, drive } = signedIn(context);
      const byCategory = Object.fromEntries(DRIVE_CATEGORIES.map((category) => [category, 0])) as Record<DriveCategory, number>;
      for (const node of drive.nodes.values()) if (node.ownerId === userId && node.bytes) byCategory[categoryOf(node.mimeType)] += node.bytes.length;
      return json({ usedBytes: drive.usedBytes(userId), quotaBytes: drive.quotaBytes, byCategory });
    },
    'GET /v1/drive/nodes': (context) => {
      const { userId, drive } = signedIn(context);
      const { page, limit, parentId, search } = readBody(listNodesQuerySchema, Object.fromEntries(context.url.searchParams));
      if (parentId) drive.node(userId, parentId);
      const needle = search?.trim().toLowerCase() ?? '';
      const matching = ordered(drive.childrenOf(userId, parentId ?? null).filter((node) => node.name.toLowerCase().includes(needle)));
      const items = matching.slice((page - 1) * limit, page * limit).map((node) => record(context, node));
      return json({ items, pageInfo: { total: matching.length } });
    },
    'GET /v1/drive/nodes/{id}/breadcrumb': (context) => {
      const { userId, drive } = signedIn(context);
      const chain = drive.chain(userId, context.params.id ?? '');
      if (chain.at(-1)?.kind !== 'folder') throw new ProblemReply('NOT_FOUND');
      return json({ nodes: chain.map(({ id, name }) => ({ id, name })) });
    },
    'GET /v1/drive/folders/search': (context) => {
      const { userId, drive } = signedIn(context);
      const { q, limit } = readBody(folderSearchQuerySchema, Object.fromEntries(context.url.searchParams));
      const needle = q.trim().toLowerCase();
      const folders = [...drive.nodes.values()].filter((node) => node.ownerId === userId && node.kind === 'folder' && needle !== '' && node.name.toLowerCase().includes(needle));
      const items = ordered(folders)
        .slice(0, limit)
        .map((folder) => ({ id: folder.id, breadcrumb: drive.chain(userId, folder.id).map(({ id, name }) => ({ id, name })) }));
      return json({ items });
    },
    'POST /v1/drive/folders': (context) => {
      const { userId, drive } = signedIn(context);
      const { parentId, name } = readBody(createFolderBodySchema, context.body);
      return json(record(context, drive.addFolder(userId, parentId, name)), 201);
    },
    'POST /v1/drive/files': async (context) => {
      const { userId, drive } = signedIn(context);
      const { file, parentId } = await uploadedFile(context);
      const name = file.name.trim() || 'file';
      const node = drive.addFile(userId, parentId, name, file.type || null, Buffer.from(await file.arrayBuffer()));
      return json(record(context, node), 201);
    },
    'PATCH /v1/drive/nodes/{id}': (context) => {
      const { userId, drive } = signedIn(context);
      const change = readBody(updateNodeBodySchema, context.body);
      const id = context.params.id ?? '';
      const node = 'name' in change ? drive.rename(userId, id, change.name) : drive.move(userId, id, change.parentId);
      return json(record(context, node));
    },
    'DELETE /v1/drive/nodes/{id}': (context) => {
      const { userId, drive } = signedIn(context);
      drive.remove(userId, context.params.id ?? '');
      return noContent;
    },
    'GET /v1/drive/nodes/{id}/url': (context) => {
      const { userId, drive } = signedIn(context);
      const node = drive.node(userId, context.params.id ?? '');
      if (node.kind !== 'file') throw new ProblemReply('UNPROCESSABLE', { detail: 'Only files have an address.' });
      return json({ url: `${context.origin}${DRIVE_STORAGE_PREFIX}${drive.grant(node.id, false).key}` });
    },
    'POST /v1/drive/nodes/{id}/share-links': (context) => {
      const { userId, drive } = signedIn(context);
      const node = drive.node(userId, context.params.id ?? '');
      if (node.kind !== 'file') throw new ProblemReply('UNPROCESSABLE', { detail: 'Only files can be shared.' });
      const { key, expiresAt } = drive.grant(node.id, true);
      return json({ url: `${context.origin}${DRIVE_SHARE_PREFIX}${key}`, expiresAt: new Date(expiresAt).toISOString() }, 201);
    },
    [`GET ${DRIVE_STORAGE_PREFIX}{key}`]: (context) => fileReply(context.state.drive.redeem(context.params.key ?? '', false), dispositionFor(context.request.headers)),
    [`GET ${DRIVE_SHARE_PREFIX}{key}`]: (context) => fileReply(context.state.drive.redeem(context.params.key ?? '', true), 'attachment'),
    'POST /v1/drive/nodes/{id}/transfer-tickets': (context) => {
      const { userId, drive } = signedIn(context);
      const { destination } = readBody(driveTicketBodySchema, context.body);
      const node = drive.node(userId, context.params.id ?? '');
      if (node.kind !== 'file') throw new ProblemReply('UNPROCESSABLE', { detail: 'Only files can be transferred.' });
      return json({ ticket: drive.issueTicket(userId, { kind: 'drive', id: node.id, destination }) }, 201);
    },
    'POST /v1/drive/transferred-files': (context) => {
      const { userId, drive } = signedIn(context);
      const { parentId, files } = readBody(saveTransferredFilesBodySchema, context.body);
      const target = parentId ?? null;
      // All or nothing: names are checked before any ticket is taken.
      if (target) drive.node(userId, target);
      const taken = new Set<string>();
      files.forEach((file, index) => {
        const clash = drive.childrenOf(userId, target).some((node) => sameName(node.name, file.name)) || taken.has(file.name.toLowerCase());
        if (clash) throw nameConflict(`/files/${index}/name`);
        taken.add(file.name.toLowerCase());
      });
      const received = files.map((file, index) => ({ file, content: drive.takeTicket(userId, file.ticket, `/files/${index}/ticket`, attachmentReaderOf(context)) }));
      const items = received.map(({ file, content }) => record(context, drive.addFile(userId, target, file.name, content.mimeType, content.bytes)));
      return json({ items }, 201);
    },
    'POST /v1/chat/attachments/{id}/transfer-tickets': (context) => attachmentTicket(context, 'chat'),
    'POST /v1/mail/attachments/{id}/transfer-tickets': (context) => attachmentTicket(context, 'mail'),
    'POST /v1/chat/transferred-attachments': (context) => {
      const { userId, drive } = signedIn(context);
      const { ticket } = readBody(receiveTicketBodySchema, context.body);
      const content = drive.takeTicket(userId, ticket, '/ticket', attachmentReaderOf(context));
      if (content.source.kind === 'drive' && content.source.destination !== 'chat') throw new ProblemReply('FORBIDDEN', { detail: 'The ticket is for another destination.' });
      if (content.bytes.length > chatAttachmentLimit(content.mimeType)) throw new ProblemReply('PAYLOAD_TOO_LARGE');
      // The copy is the chat store's own upload, so the message that sends it can claim it.
      const { attachments } = context.state.chat;
      return json(attachments.signedFor(attachments.adopt(userId, content, context.origin), userId), 201);
    },
    'POST /v1/mail/transferred-attachments': (context) => {
      const { userId, drive } = signedIn(context);
      const { ticket } = readBody(receiveTicketBodySchema, context.body);
      const content = drive.takeTicket(userId, ticket, '/ticket', attachmentReaderOf(context));
      if (content.source.kind === 'drive' && content.source.destination !== 'mail') throw new ProblemReply('FORBIDDEN', { detail: 'The ticket is for another destination.' });
      if (!isMailAttachmentMediaType(content.mimeType)) throw new ProblemReply('UNPROCESSABLE', { detail: 'This type of file cannot be attached.' });
      if (content.bytes.length > MAIL_ATTACHMENT_MAX_BYTES) throw new ProblemReply('PAYLOAD_TOO_LARGE');
      const attachment: StoredAttachment = { id: randomUUID(), ownerId: userId, fileName: content.fileName, mimeType: content.mimeType, bytes: content.bytes, createdAt: now() };
      drive.mailAttachments.set(attachment.id, attachment);
      return json(mailRecord(context, attachment), 201);
    },
  },
};
