// The draft being written, shared by the compose page and the draft editor (one of them is on
// screen at a time): its service identity and version, whether the form differs from the last
// save, and the single-flight save with one waiting slot.
import { loggableError } from '../../api/loggable-error';
import type { DraftRecord, DraftRequest } from './draft-contracts';
import type { DraftContent, DraftCopy, DraftCopyStore } from './draft-copy';
import { DraftVersionConflictError } from './draft-endpoints';

export interface DraftConflict {
  message: string;
  currentVersion: number | null;
}

export interface DraftSessionState {
  draftId: string | null;
  status: 'draft' | 'sent';
  version: number;
  baseVersion: number;
  updatedAt: string | null;
  snapshot: DraftContent | null;
  dirty: boolean;
  revision: number;
  enabled: boolean;
  conflict: DraftConflict | null;
  lastSavedAt: Date | null;
  saving: boolean;
}

export const INITIAL_DRAFT_SESSION: DraftSessionState = {
  draftId: null,
  status: 'draft',
  version: 1,
  baseVersion: 1,
  updatedAt: null,
  snapshot: null,
  dirty: false,
  revision: 0,
  enabled: true,
  conflict: null,
  lastSavedAt: null,
  saving: false,
};

export type SaveDraft = (draftId: string | null, body: DraftRequest, baseVersion: number) => Promise<DraftRecord>;

export interface SaveOptions {
  attachmentIds?: string[];
  onSaved?: (record: DraftRecord) => void;
}

interface SaveJob {
  body: DraftRequest;
  identity: string;
  revision: number;
  onSaved?: (record: DraftRecord) => void;
}

export function draftRequestOf(content: DraftContent, attachmentIds = content.attachment_ids): DraftRequest {
  return { subject: content.subject, body: content.content, to: content.to, cc: content.cc, bcc: content.bcc, tags: content.tags, attachmentIds };
}

export function contentOfRecord(record: DraftRecord): DraftContent {
  return { subject: record.subject, content: record.body, to: record.to, cc: record.cc, bcc: record.bcc, tags: record.tags, attachment_ids: record.attachmentIds, attachments: [] };
}

// An untouched editor's "<p></p>" counts as a body, so that clearing a saved body is saved too.
function isBlank(request: DraftRequest): boolean {
  return request.body.trim() === '' && request.subject.trim() === '' && request.to.length === 0 && request.attachmentIds.length === 0;
}

export class DraftSession {
  #state: DraftSessionState = INITIAL_DRAFT_SESSION;
  readonly #listeners = new Set<() => void>();
  #running: Promise<DraftRecord | undefined> | null = null;
  #waiting: SaveJob | null = null;
  #reader: (() => Promise<DraftContent>) | null = null;

  constructor(
    private readonly save: SaveDraft,
    private readonly now: () => Date = () => new Date(),
  ) {}

  get state(): DraftSessionState {
    return this.#state;
  }

  subscribe = (listener: () => void) => {
    this.#listeners.add(listener);
    return () => void this.#listeners.delete(listener);
  };

  #set(change: Partial<DraftSessionState>) {
    this.#state = { ...this.#state, ...change };
    for (const listener of this.#listeners) listener();
  }

  // The page that is on screen tells the session how to read its form.
  setReader(reader: (() => Promise<DraftContent>) | null) {
    this.#reader = reader;
  }

  readContent(): Promise<DraftContent> | null {
    return this.#reader?.() ?? null;
  }

  reset() {
    this.#waiting = null;
    this.#set(INITIAL_DRAFT_SESSION);
  }

  loadServerDraft(record: DraftRecord) {
    this.#set({
      draftId: record.id,
      version: record.version,
      baseVersion: record.version,
      updatedAt: record.updatedAt,
      snapshot: contentOfRecord(record),
      status: 'draft',
      dirty: false,
      revision: 0,
      enabled: true,
      conflict: null,
      lastSavedAt: this.now(),
    });
  }

  applySaved(record: DraftRecord, clean: boolean) {
    this.#set({
      draftId: record.id,
      version: record.version,
      baseVersion: record.version,
      updatedAt: record.updatedAt,
      snapshot: contentOfRecord(record),
      dirty: !clean,
      conflict: null,
      lastSavedAt: this.now(),
    });
  }

  // A sent mail takes no further changes: whatever its page still reports on the way out would
  // make it dirty again and bring it back as a local copy.
  markChanged() {
    if (!this.#state.enabled) return;
    this.#set({ dirty: true, revision: this.#state.revision + 1 });
  }

  restoreFromCopy(copy: DraftCopy) {
    const { draftId, version, savedAt: _savedAt, ...content } = copy;
    this.#set({ draftId, version, baseVersion: version, snapshot: content, dirty: true, revision: 0, enabled: true, conflict: null });
  }

  markSent() {
    this.#waiting = null;
    this.#set({ status: 'sent', enabled: false, conflict: null, dirty: false });
  }

  clearConflict() {
    this.#set({ conflict: null });
  }

  async performSave(copies: DraftCopyStore | null, options: SaveOptions = {}): Promise<DraftRecord | undefined> {
    const state = this.#state;
    if (!state.enabled || state.status !== 'draft') return undefined;
    const pending = this.readContent();
    if (!pending) return undefined;
    const content = await pending;
    const body = draftRequestOf(content, options.attachmentIds);
    if (isBlank(body) && this.#state.draftId === null && !this.#running) return undefined;
    const job: SaveJob = { body, identity: JSON.stringify(body), revision: this.#state.revision, onSaved: options.onSaved };
    if (this.#running) {
      this.#waiting = job;
      return this.#running;
    }
    this.#running = this.#run(job, copies);
    try {
      return await this.#running;
    } finally {
      this.#running = null;
    }
  }

  #takeWaiting(): SaveJob | null {
    return this.#waiting;
  }

  // After a conflict: the service's latest version goes into the form and the person's edits
  // are kept aside, to be put back on top of it.
  resolveConflict(latest: DraftRecord, edits: DraftContent, copies: DraftCopyStore | null) {
    copies?.keep(edits, latest.id, latest.version);
    copies?.remove();
    this.loadServerDraft(latest);
  }

  async #run(first: SaveJob, copies: DraftCopyStore | null): Promise<DraftRecord | undefined> {
    this.#set({ saving: true });
    let job: SaveJob | null = first;
    let last: DraftRecord | undefined;
    try {
      while (job) {
        this.#waiting = null;
        const record = await this.save(this.#state.draftId, job.body, this.#state.baseVersion);
        const clean = this.#state.revision === job.revision;
        this.applySaved(record, clean);
        if (clean) copies?.remove();
        job.onSaved?.(record);
        last = record;
        const next = this.#takeWaiting();
        job = next && (next.identity !== job.identity || next.revision !== job.revision) ? next : null;
      }
      return last;
    } catch (error) {
      if (error instanceof DraftVersionConflictError) this.#set({ conflict: { message: error.message, currentVersion: error.currentVersion } });
      else console.error('Draft save failed:', loggableError(error));
      throw error;
    } finally {
      this.#waiting = null;
      this.#set({ saving: false });
    }
  }
}
