// The mail service: mailboxes with filters and cursors, sending between the organisation's
// people, each person's flags and reminders, views, attachment download addresses, and the
// encryption key the account page stores. Requests and answers use the app's mail contracts.
import type { z } from 'zod';
import {
  encryptionKeyChangeSchema,
  mailListQuerySchema,
  mailReminderSchema,
  MAIL_BODY_MAX_BYTES,
  mailBodyBytes,
  mailSendRequestSchema,
  mailStateChangeSchema,
  viewsQuerySchema,
} from '../../../web/app/mail/mail-contracts.ts';
import { perService } from '../area-state.ts';
import { json, noContent, problem, ProblemReply, type Reply } from '../replies.ts';
import type { RouteContext, RouteHandler, ServiceArea } from '../routing.ts';
import type { ServiceState } from '../state.ts';
import { pictureIdsOf } from '../../../web/app/editor/stored-pictures.ts';
import { readBody, unrestricted } from './auth.ts';
import { mailAttachmentFile, resignedBody, signedMailDownload } from './mail-attachments.ts';
import { draftBookOf, draftDetail, draftListItem } from './mail-drafts.ts';
import { mailSent } from './mail-notifications.ts';
import { organisationTemplateShows } from './mail-templates.ts';
import { MailRefusal, MailStore, type AttachmentInfo, type ListFilter, type Person } from './mail-store.ts';
import { colleagueIdsOf, directoryPeople, domainOf } from './people.ts';

function everyone(state: ServiceState): Person[] {
  const domains = new Set(state.sessions.users().map((user) => domainOf(user.email)));
  return [...domains].flatMap((domain) => directoryPeople(state, domain));
}

const storeOf = perService((state) => new MailStore((id) => everyone(state).find((person) => person.id === id)));

const personOf = (state: ServiceState) => (id: string) => everyone(state).find((person) => person.id === id);

function draftPage(context: RouteContext, userId: string, search: string | undefined, offset: number, limit: number) {
  const all = draftBookOf(context.state).listOf(userId, search?.trim());
  const owner = personOf(context.state)(userId);
  return { items: all.slice(offset, offset + limit).map((draft) => draftListItem(draft, owner)), hasMore: offset + limit < all.length };
}

export function mailStoreOf(state: ServiceState): MailStore {
  return storeOf(state);
}

const readQuery = <Schema extends z.ZodType>(schema: Schema, url: URL): z.output<Schema> =>
  readBody(schema, Object.fromEntries(url.searchParams));

function route(handle: (context: RouteContext, userId: string, store: MailStore) => Reply): RouteHandler {
  return (context) => {
    const { userId } = unrestricted(context);
    try {
      return handle(context, userId, storeOf(context.state));
    } catch (error) {
      if (!(error instanceof MailRefusal)) throw error;
      return problem(error.code, { detail: error.message });
    }
  };
}

// Cursors are offsets; a cursor that is no offset is a bad request, not the first page.
function offsetOf(cursor: string | undefined): number {
  if (cursor === undefined) return 0;
  const offset = Number(Buffer.from(cursor, 'base64url').toString());
  if (!Number.isInteger(offset) || offset < 0) throw new ProblemReply('VALIDATION_FAILED', { errors: [{ pointer: '/cursor', detail: 'Unknown cursor.' }] });
  return offset;
}

const cursorFor = (offset: number) => Buffer.from(String(offset)).toString('base64url');
const listOf = (value: string | undefined) => value?.split(',');
const flagOf = (value: 'true' | 'false' | undefined) => (value === undefined ? undefined : value === 'true');

function filterOf(query: z.output<typeof mailListQuerySchema>): ListFilter {
  const filter: ListFilter = {
    dateFrom: query.dateFrom,
    dateTo: query.dateTo,
    senderIds: listOf(query.senderIds),
    recipientIds: listOf(query.recipientIds),
    tagIds: listOf(query.tagIds),
    read: flagOf(query.read),
    bookmarked: flagOf(query.bookmarked),
    hasReminder: flagOf(query.hasReminder),
    search: query.search?.trim(),
  };
  return Object.fromEntries(Object.entries(filter).filter(([, value]) => value !== undefined)) as ListFilter;
}

// One of the person's own attachments, not yet sent.
function attachmentOf(state: ServiceState, id: string, userId: string): AttachmentInfo | undefined {
  const file = mailAttachmentFile(state, id);
  return file?.ownerId === userId ? { id, fileName: file.name, fileSize: file.bytes.length, mimeType: file.type } : undefined;
}

// The person's own files, those of every message the person sent or received, and those their
// drafts keep.
function readsThroughMail(state: ServiceState, id: string, userId: string): boolean {
  const file = mailAttachmentFile(state, id);
  return file !== undefined && (file.ownerId === userId || storeOf(state).mayFetchAttachment(id, userId) || draftBookOf(state).keepsPicture(userId, id));
}

// Besides, the pictures the organisation's templates keep.
export function mayReadMailAttachment(state: ServiceState, id: string, userId: string): boolean {
  return readsThroughMail(state, id, userId) || organisationTemplateShows(state, userId, id);
}

// What stored text may show once its writer saved it: the pictures it showed before, and those
// the writer may read, so that a picture outlives the mail or template it came from.
export function picturesKept(state: ServiceState, html: string, writerId: string, before: readonly string[] = []): string[] {
  return pictureIdsOf(html).filter((id) => before.includes(id) || mayReadMailAttachment(state, id, writerId));
}

// The pictures a body shows that its sender may read; the others stay dead references.
function picturesOf(state: ServiceState, request: z.output<typeof mailSendRequestSchema>, userId: string): string[] {
  const named = [...(request.isEncrypted ? [] : pictureIdsOf(request.body)), ...(request.inlineAttachmentIds ?? [])];
  return [...new Set(named)].filter((id) => mayReadMailAttachment(state, id, userId));
}

function send(context: RouteContext, userId: string, store: MailStore): Reply {
  const request = readBody(mailSendRequestSchema, context.body);
  if (mailBodyBytes(request.body) > MAIL_BODY_MAX_BYTES) {
    throw new ProblemReply('PAYLOAD_TOO_LARGE', { detail: `A mail body may weigh at most ${MAIL_BODY_MAX_BYTES} bytes.`, errors: [{ pointer: '/body', detail: 'too large' }] });
  }
  const drafts = draftBookOf(context.state);
  if (request.draftId !== undefined) drafts.own(userId, request.draftId);
  const colleagues = colleagueIdsOf(context.state, userId);
  const recipients = [
    ...request.to.map((id) => ({ userId: id, recipientType: 'to' as const })),
    ...request.cc.map((id) => ({ userId: id, recipientType: 'cc' as const })),
    ...request.bcc.map((id) => ({ userId: id, recipientType: 'bcc' as const })),
  ];
  if (recipients.length === 0) throw new ProblemReply('VALIDATION_FAILED', { errors: [{ pointer: '/to', detail: 'Name at least one recipient.' }] });
  const stranger = recipients.findIndex((recipient) => !colleagues.has(recipient.userId));
  if (stranger >= 0) throw new ProblemReply('VALIDATION_FAILED', { errors: [{ pointer: '/to', detail: 'Recipients must belong to the organisation.' }] });
  const attachments = request.attachmentIds.map((id) => {
    const attachment = attachmentOf(context.state, id, userId);
    if (!attachment) throw new ProblemReply('VALIDATION_FAILED', { errors: [{ pointer: '/attachmentIds', detail: 'Unknown attachment.' }] });
    return attachment;
  });
  if (request.parentId) store.read(request.parentId, userId);
  const id = store.send(userId, {
    subject: request.subject,
    body: request.body,
    isEncrypted: request.isEncrypted ?? false,
    recipients,
    attachments,
    pictureIds: picturesOf(context.state, request, userId),
    parentId: request.parentId ?? null,
    tags: [],
  });
  if (request.draftId !== undefined) drafts.remove(userId, request.draftId);
  mailSent(context.state, { id, senderId: userId, subject: request.subject, parentId: request.parentId ?? null, recipientIds: recipients.map((recipient) => recipient.userId) });
  return json({ id }, 201);
}

function downloadAddress(context: RouteContext, userId: string): Reply {
  const attachmentId = context.params.id ?? '';
  if (!mayReadMailAttachment(context.state, attachmentId, userId)) throw new ProblemReply('NOT_FOUND');
  return json({ url: signedMailDownload(context.state, context.origin, attachmentId).url });
}

export const mailArea: ServiceArea = {
  name: 'mail',
  routes: {
    'GET /v1/mail/messages': route((context, userId, store) => {
      const query = readQuery(mailListQuerySchema, context.url);
      const offset = offsetOf(query.cursor);
      const { items, hasMore } = query.mailbox === 'draft' ? draftPage(context, userId, query.search, offset, query.limit) : store.list(userId, query.mailbox, filterOf(query), offset, query.limit);
      return json({ items, pageInfo: { nextCursor: hasMore ? cursorFor(offset + query.limit) : null, hasMore } });
    }),
    'POST /v1/mail/messages': route(send),
    'GET /v1/mail/messages/counts': route((context, userId, store) => json({ unread: store.unreadCount(userId), drafts: draftBookOf(context.state).countOf(userId) })),
    'GET /v1/mail/messages/{id}': route((context, userId, store) => {
      const id = context.params.id ?? '';
      const draft = draftBookOf(context.state).find(userId, id);
      const detail = draft ? draftDetail(draft, personOf(context.state), (attachmentId) => attachmentOf(context.state, attachmentId, userId)) : store.read(id, userId);
      return json(detail.isEncrypted ? detail : { ...detail, body: resignedBody(context.state, context.origin, detail.body, detail.sender?.id) });
    }),
    'DELETE /v1/mail/messages/{id}': route((context, userId, store) => {
      store.trash(context.params.id ?? '', userId);
      return noContent;
    }),
    'PATCH /v1/mail/messages/{id}/state': route((context, userId, store) =>
      json(store.changeState(context.params.id ?? '', userId, readBody(mailStateChangeSchema, context.body))),
    ),
    'GET /v1/mail/messages/{id}/views': route((context, userId, store) => {
      const query = readQuery(viewsQuerySchema, context.url);
      const offset = offsetOf(query.cursor);
      const all = store.views(context.params.id ?? '', userId);
      const hasMore = offset + query.limit < all.length;
      return json({ items: all.slice(offset, offset + query.limit), pageInfo: { nextCursor: hasMore ? cursorFor(offset + query.limit) : null, hasMore } });
    }),
    'PUT /v1/mail/messages/{id}/reminder': route((context, userId, store) =>
      json(store.setReminder(context.params.id ?? '', userId, readBody(mailReminderSchema, context.body))),
    ),
    'DELETE /v1/mail/messages/{id}/reminder': route((context, userId, store) => {
      store.clearReminder(context.params.id ?? '', userId);
      return noContent;
    }),
    'GET /v1/mail/attachments/{id}/url': route(downloadAddress),
    'GET /v1/me/encryption-key': route((_, userId, store) => json({ encryptionPublicKey: store.key(userId) })),
    'PUT /v1/me/encryption-key': route((context, userId, store) => {
      const { encryptionPublicKey } = readBody(encryptionKeyChangeSchema, context.body);
      store.setKey(userId, encryptionPublicKey);
      return json({ encryptionPublicKey });
    }),
    'DELETE /v1/me/encryption-key': route((_, userId, store) => {
      store.setKey(userId, null);
      return noContent;
    }),
  },
};
