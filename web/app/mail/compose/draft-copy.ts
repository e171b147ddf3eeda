// The browser's copy of an unsaved draft. Each organisation and person has an entry of their own,
// so the next person signing in on this browser never sees it, and it goes at sign-out.
import type { AttachmentSummary } from './attachment-items';

export interface DraftContent {
  subject: string;
  content: string;
  to: string[];
  cc: string[];
  bcc: string[];
  tags: string[];
  attachment_ids: string[];
  attachments: AttachmentSummary[];
}

export interface DraftCopy extends DraftContent {
  draftId: string | null;
  version: number;
  savedAt: string;
}

export interface DraftOwner {
  scope: string;
  userId: string;
}

const COPY_KEY = 'compose-draft-fallback';
// The person's own edits kept aside when the service held a newer version of the draft.
const KEPT_SUFFIX = 'kept-edits';

const keyOf = ({ scope, userId }: DraftOwner, suffix?: string) => [COPY_KEY, scope, userId, ...(suffix ? [suffix] : [])].join(':');

const texts = (value: unknown): string[] => (Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : []);

function isSummary(value: unknown): value is AttachmentSummary {
  if (typeof value !== 'object' || value === null) return false;
  const { id, name, sizeBytes, mimeType } = value as Record<string, unknown>;
  return typeof id === 'string' && typeof name === 'string' && typeof sizeBytes === 'number' && typeof mimeType === 'string';
}

export function parseDraftCopy(stored: string | null): DraftCopy | null {
  if (stored === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null) return null;
  const record = value as Record<string, unknown>;
  if (typeof record.subject !== 'string') return null;
  const version = typeof record.version === 'number' && Number.isInteger(record.version) && record.version >= 1 ? record.version : 1;
  return {
    draftId: typeof record.draftId === 'string' ? record.draftId : null,
    version,
    subject: record.subject,
    content: typeof record.content === 'string' ? record.content : '',
    to: texts(record.to),
    cc: texts(record.cc),
    bcc: texts(record.bcc),
    tags: texts(record.tags),
    attachment_ids: texts(record.attachment_ids),
    attachments: Array.isArray(record.attachments) ? record.attachments.filter(isSummary) : [],
    savedAt: typeof record.savedAt === 'string' ? record.savedAt : '',
  };
}

function read(storage: Storage, key: string): DraftCopy | null {
  try {
    return parseDraftCopy(storage.getItem(key));
  } catch {
    return null;
  }
}

function write(storage: Storage, key: string, content: DraftContent, draftId: string | null, version: number, now: Date) {
  const copy: DraftCopy = { draftId, version, ...content, savedAt: now.toISOString() };
  storage.setItem(key, JSON.stringify(copy));
}

// How often each entry was removed in this page, whichever store of it did so.
const removals = new Map<string, number>();
const removalsOf = (key: string) => removals.get(key) ?? 0;

export function draftCopyStore(owner: DraftOwner, storage: Storage = localStorage, now: () => Date = () => new Date()) {
  const key = keyOf(owner);
  const keptKey = keyOf(owner, KEPT_SUFFIX);
  return {
    read: () => read(storage, key),
    write: (content: DraftContent, draftId: string | null, version: number) => write(storage, key, content, draftId, version, now()),
    // A write whose content is still being read: a removal before it lands is final (the mail was
    // sent or discarded), and the write is dropped. Answers whether it wrote.
    beginWrite: () => {
      const begunAfter = removalsOf(key);
      return (content: DraftContent, draftId: string | null, version: number) => {
        if (removalsOf(key) !== begunAfter) return false;
        write(storage, key, content, draftId, version, now());
        return true;
      };
    },
    remove: () => {
      removals.set(key, removalsOf(key) + 1);
      storage.removeItem(key);
    },
    readKept: () => read(storage, keptKey),
    keep: (content: DraftContent, draftId: string | null, version: number) => write(storage, keptKey, content, draftId, version, now()),
    removeKept: () => storage.removeItem(keptKey),
  };
}
export type DraftCopyStore = ReturnType<typeof draftCopyStore>;

// Sign-out: every draft copy the person left on this browser, in any organisation.
export function forgetDraftCopiesOf(userId: string, storage: Storage = localStorage): void {
  const prefix = `${COPY_KEY}:`;
  const doomed: string[] = [];
  for (let index = 0; index < storage.length; index += 1) {
    const key = storage.key(index);
    if (!key?.startsWith(prefix)) continue;
    if (key.endsWith(`:${userId}`) || key.endsWith(`:${userId}:${KEPT_SUFFIX}`)) doomed.push(key);
  }
  for (const key of doomed) storage.removeItem(key);
  // A copy from before copies had owners belongs to nobody in particular.
  storage.removeItem(COPY_KEY);
}
