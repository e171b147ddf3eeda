// Each person's mail drafts with their versions: an update names the version it was made on and
// is refused with VERSION_CONFLICT and the stored version when another save came first. Drafts
// are listed in the draft mailbox and read like messages, by their owner alone.
import { randomUUID } from 'node:crypto';
import type { MailDetail, MailListItem } from '../../../web/app/mail/mail-contracts.ts';
import { draftRequestSchema, draftUpdateSchema, type DraftRecord, type DraftRequest } from '../../../web/app/mail/compose/draft-contracts.ts';
import { htmlPlainText } from '../../../web/app/rich-text/html-scan.ts';
import { perService } from '../area-state.ts';
import { json, ProblemReply } from '../replies.ts';
import type { RouteContext, ServiceArea } from '../routing.ts';
import type { ServiceState } from '../state.ts';
import { readBody, unrestricted } from './auth.ts';
import { picturesKept } from './mail.ts';
import type { AttachmentInfo, Person } from './mail-store.ts';

interface StoredDraft extends DraftRecord {
  ownerId: string;
}

export class DraftBook {
  readonly #drafts = new Map<string, StoredDraft>();
  // By draft, the files its body may show once saved.
  readonly #pictures = new Map<string, string[]>();

  keepPictures(id: string, keep: (before: readonly string[]) => string[]): void {
    this.#pictures.set(id, keep(this.#pictures.get(id) ?? []));
  }

  keepsPicture(ownerId: string, fileId: string): boolean {
    return [...this.#drafts.values()].some((draft) => draft.ownerId === ownerId && this.#pictures.get(draft.id)?.includes(fileId));
  }

  create(ownerId: string, request: DraftRequest, now = new Date().toISOString()): DraftRecord {
    const draft: StoredDraft = { ...request, id: randomUUID(), ownerId, createdAt: now, updatedAt: now, version: 1 };
    this.#drafts.set(draft.id, draft);
    return recordOf(draft);
  }

  update(ownerId: string, id: string, request: DraftRequest & { version: number }, now = new Date().toISOString()): DraftRecord {
    const draft = this.own(ownerId, id);
    if (request.version !== draft.version) throw new ProblemReply('VERSION_CONFLICT', { currentVersion: draft.version, detail: 'The draft changed since this edit began.' });
    const { version: _based, ...fields } = request;
    Object.assign(draft, fields, { updatedAt: now, version: draft.version + 1 });
    return recordOf(draft);
  }

  own(ownerId: string, id: string): StoredDraft {
    const draft = this.#drafts.get(id);
    if (!draft || draft.ownerId !== ownerId) throw new ProblemReply('NOT_FOUND');
    return draft;
  }

  find(ownerId: string, id: string): StoredDraft | undefined {
    const draft = this.#drafts.get(id);
    return draft?.ownerId === ownerId ? draft : undefined;
  }

  remove(ownerId: string, id: string): void {
    this.own(ownerId, id);
    this.#drafts.delete(id);
    this.#pictures.delete(id);
  }

  listOf(ownerId: string, search?: string): StoredDraft[] {
    const needle = search?.toLowerCase();
    return [...this.#drafts.values()]
      .filter((draft) => draft.ownerId === ownerId && (!needle || draft.subject.toLowerCase().includes(needle)))
      .sort((a, b) => b.updatedAt.localeCompare(a.updatedAt));
  }

  countOf(ownerId: string): number {
    return this.listOf(ownerId).length;
  }
}

function recordOf({ ownerId: _owner, ...record }: StoredDraft): DraftRecord {
  return structuredClone(record);
}


export function draftListItem(draft: StoredDraft, owner: Person | undefined): MailListItem {
  return {
    id: draft.id,
    subject: draft.subject || null,
    snippet: htmlPlainText(draft.body).slice(0, 200),
    createdAt: draft.updatedAt,
    read: true,
    bookmarked: false,
    archived: false,
    deleted: false,
    silent: false,
    ...(owner ? { sender: owner } : {}),
    isEncrypted: false,
    recipientCount: draft.to.length + draft.cc.length + draft.bcc.length,
    remindAt: null,
    remindRepeat: null,
    notifyBeforeMinutes: 0,
    reminderTimezone: 'UTC',
    tags: [],
    status: 'draft',
  };
}

export function draftDetail(draft: StoredDraft, person: (id: string) => Person | undefined, attachment: (id: string) => AttachmentInfo | undefined): MailDetail {
  const recipients = (['to', 'cc', 'bcc'] as const).flatMap((recipientType) =>
    draft[recipientType].map((userId) => ({ userId, recipientType, read: false, user: { fullName: person(userId)?.fullName ?? null } })),
  );
  return {
    ...draftListItem(draft, person(draft.ownerId)),
    body: draft.body,
    recipients,
    attachments: draft.attachmentIds.map((id) => attachment(id) ?? { id, fileName: null, fileSize: null, mimeType: null }),
    replies: [],
    version: draft.version,
    updatedAt: draft.updatedAt,
  };
}

export const draftBookOf = perService((_state: ServiceState) => new DraftBook());

const owner = (context: RouteContext) => unrestricted(context).userId;

// A saved draft keeps the pictures its body showed before and those its owner may read; a sealed
// draft carries no body.
function saved(context: RouteContext, record: DraftRecord, status = 200) {
  const ownerId = owner(context);
  draftBookOf(context.state).keepPictures(record.id, (before) => picturesKept(context.state, record.body, ownerId, before));
  return json(record, status);
}

export const mailDraftsArea: ServiceArea = {
  name: 'mail-drafts',
  routes: {
    'POST /v1/mail/drafts': (context) => saved(context, draftBookOf(context.state).create(owner(context), readBody(draftRequestSchema, context.body)), 201),
    'PATCH /v1/mail/drafts/{id}': (context) =>
      saved(context, draftBookOf(context.state).update(owner(context), context.params.id ?? '', readBody(draftUpdateSchema, context.body))),
  },
};
