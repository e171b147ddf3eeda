// One board's upload of its local copy: the thumbnail and the content, one sync at a time. A
// flag is cleared only when what was sent is still what the copy holds, so an edit saved while
// an upload was in flight stays dirty and goes out with the next sync.
import type { LocalBoardChange, LocalBoardRecord } from './local-store';
import type { ServerStamp } from './load-rule';
import { loggableError } from '../api/loggable-error';

export type SyncMode = 'normal' | 'keep-alive';

export interface BoardSyncDeps {
  read(id: string): Promise<LocalBoardRecord | undefined>;
  merge(id: string, change: (stored: LocalBoardRecord) => LocalBoardChange): Promise<unknown>;
  // Resolves when the service took the file.
  uploadThumbnail(id: string, dataUrl: string, mode: SyncMode): Promise<void>;
  // The service's stamp of the stored content, or null when the answer cannot be read.
  sendContent(id: string, content: Record<string, unknown>, mode: SyncMode): Promise<ServerStamp | null>;
  now?: () => string;
}

export type SyncOutcome = 'busy' | 'nothing' | 'synced' | 'retry';

const isAbort = (error: unknown) => error instanceof DOMException && error.name === 'AbortError';

function parsedContent(text: string): Record<string, unknown> {
  const value: unknown = JSON.parse(text);
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

export class BoardSync {
  #running: Promise<unknown> | null = null;

  constructor(
    private readonly boardId: string,
    private readonly deps: BoardSyncDeps,
  ) {}

  // Errors before the uploads (reading the copy) reach the caller; upload errors are logged.
  sync(mode: SyncMode): Promise<SyncOutcome> {
    if (this.#running) return Promise.resolve('busy');
    return this.#hold(this.#sync(mode));
  }

  // The last send of a page that goes away: at once when no sync runs, else right after the
  // running one, so an older upload never lands after it.
  finalSend<T>(send: () => Promise<T>): Promise<T> {
    return this.#hold(this.#running ? this.#running.then(send, send) : send());
  }

  #hold<T>(run: Promise<T>): Promise<T> {
    const held: Promise<T> = run.finally(() => {
      if (this.#running === held) this.#running = null;
    });
    this.#running = held;
    return held;
  }

  async #sync(mode: SyncMode): Promise<SyncOutcome> {
    const sent = await this.deps.read(this.boardId);
    if (!sent || (!sent.dirty && !sent.thumbnailDirty)) return 'nothing';
    let thumbnailSent = false;
    let contentSent = false;
    let stamp: ServerStamp | null = null;
    const failed = (what: string, error: unknown) => {
      if (!isAbort(error)) console.error(`Whiteboard ${what} upload failed:`, loggableError(error));
    };
    if (sent.thumbnailDirty && sent.thumbnailDataUrl) {
      try {
        await this.deps.uploadThumbnail(this.boardId, sent.thumbnailDataUrl, mode);
        thumbnailSent = true;
      } catch (error) {
        failed('thumbnail', error);
      }
    }
    if (sent.dirty) {
      try {
        stamp = await this.deps.sendContent(this.boardId, parsedContent(sent.content), mode);
        contentSent = true;
      } catch (error) {
        failed('content', error);
      }
    }
    const needed = (sent.thumbnailDirty && Boolean(sent.thumbnailDataUrl)) || sent.dirty;
    const allSent = (!sent.dirty || contentSent) && (!sent.thumbnailDirty || !sent.thumbnailDataUrl || thumbnailSent);
    if (!thumbnailSent && !contentSent) return needed ? 'retry' : 'nothing';
    const now = (this.deps.now ?? (() => new Date().toISOString()))();
    await this.deps.merge(this.boardId, (stored) => {
      const contentUnchanged = (stored.localRevision ?? 0) === (sent.localRevision ?? 0) && stored.content === sent.content;
      const change: LocalBoardChange = { lastSyncedAt: now };
      if (contentSent && contentUnchanged) {
        change.dirty = false;
        change.updatedAtLocal = now;
      }
      if (thumbnailSent && stored.thumbnailDataUrl === sent.thumbnailDataUrl) change.thumbnailDirty = false;
      if (stamp) {
        change.serverUpdatedAt = stamp.updatedAt;
        change.serverVersion = stamp.version;
      }
      return change;
    });
    return allSent ? 'synced' : 'retry';
  }
}
