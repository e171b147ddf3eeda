// The global upload queue: one list in an atom store, read and written outside any component,
// and a runner that after every change of the list starts pending items, two at a time.
import { getDefaultStore } from 'jotai';
import { uuidv7 } from 'uuidv7';
import type { QueryClient } from '@tanstack/react-query';
import { queryClient } from '../boot/query-client';
import { apiErrorMessage, isCancelledRequest } from '../api/api-errors';
import { toast } from '../kit/toast/toaster';
import { uploadDriveFile } from './endpoints';
import type { DriveNode } from './contracts';
import { invalidateDrive } from './invalidate';
import { driveMessages as text } from './messages';
import { uploadItemsAtom, type UploadItem } from './upload-state';

export { uploadItemsAtom, uploadsActiveAtom, type UploadItem, type UploadStatus } from './upload-state';


export const MAX_CONCURRENT_UPLOADS = 2;
export const COMPLETED_LINGER_MS = 2000;

type Store = ReturnType<typeof getDefaultStore>;
export type UploadFile = (file: File, parentFolderId: string | null, signal: AbortSignal) => Promise<DriveNode>;


export interface UploadQueueOptions {
  store: Store;
  upload: UploadFile;
  client: () => QueryClient;
}

export class UploadQueue {
  readonly #options: UploadQueueOptions;
  readonly #controllers = new Map<string, AbortController>();
  readonly #started = new Set<string>();

  constructor(options: UploadQueueOptions) {
    this.#options = options;
    options.store.sub(uploadItemsAtom, () => this.#runPass());
  }

  enqueue(files: readonly File[], parentFolderId: string | null): void {
    if (files.length === 0) return;
    const added = files.map((file): UploadItem => ({ id: uuidv7(), file, parentFolderId, status: 'pending' }));
    this.#write((items) => [...items, ...added]);
  }

  remove(id: string): void {
    this.#controllers.get(id)?.abort();
    this.#controllers.delete(id);
    this.#started.delete(id);
    this.#write((items) => items.filter((item) => item.id !== id));
  }

  #items(): UploadItem[] {
    return this.#options.store.get(uploadItemsAtom);
  }

  #write(change: (items: UploadItem[]) => UploadItem[]): void {
    this.#options.store.set(uploadItemsAtom, change(this.#items()));
  }

  #update(id: string, change: Partial<UploadItem>): void {
    this.#write((items) => items.map((item) => (item.id === id ? { ...item, ...change } : item)));
  }

  #runPass(): void {
    const items = this.#items();
    // A started item still marked pending holds its slot: a pass nested in a start sees it so.
    const busy = items.filter((item) => item.status === 'uploading' || (item.status === 'pending' && this.#started.has(item.id)));
    const slots = MAX_CONCURRENT_UPLOADS - busy.length;
    if (slots <= 0) return;
    const next = items.filter((item) => item.status === 'pending' && !this.#started.has(item.id)).slice(0, slots);
    for (const item of next) this.#started.add(item.id);
    for (const item of next) void this.#start(item.id);
  }

  async #start(id: string): Promise<void> {
    const item = this.#items().find((candidate) => candidate.id === id);
    if (!item || item.status !== 'pending') {
      this.#started.delete(id);
      return;
    }
    const controller = new AbortController();
    this.#controllers.set(id, controller);
    this.#update(id, { status: 'uploading' });
    try {
      await this.#options.upload(item.file, item.parentFolderId, controller.signal);
      this.#controllers.delete(id);
      if (!this.#items().some((candidate) => candidate.id === id)) return;
      this.#update(id, { status: 'completed' });
      void invalidateDrive(this.#options.client());
      toast.success(text.uploaded(item.file.name));
      setTimeout(() => {
        this.#started.delete(id);
        this.#write((items) => items.filter((candidate) => candidate.id !== id));
      }, COMPLETED_LINGER_MS);
    } catch (error) {
      this.#controllers.delete(id);
      this.#started.delete(id);
      if (controller.signal.aborted || isCancelledRequest(error)) {
        this.#write((items) => items.filter((candidate) => candidate.id !== id));
        return;
      }
      const message = apiErrorMessage(error);
      this.#update(id, { status: 'failed', error: message });
      toast.error(text.uploadFailed(item.file.name, message));
    }
  }
}

export const uploadToDrive: UploadFile = (file, parentFolderId, signal) =>
  uploadDriveFile.request({ file, ...(parentFolderId ? { parentId: parentFolderId } : {}) }, undefined, signal);

let defaultQueue: UploadQueue | null = null;

// The application's queue, on the default atom store; made when first used.
export function driveUploadQueue(): UploadQueue {
  defaultQueue ??= new UploadQueue({ store: getDefaultStore(), upload: uploadToDrive, client: () => queryClient });
  return defaultQueue;
}

export const enqueueUploads = (files: readonly File[], parentFolderId: string | null) => driveUploadQueue().enqueue(files, parentFolderId);
export const removeFromQueue = (id: string) => driveUploadQueue().remove(id);
