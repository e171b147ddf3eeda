// The chat attachment upload: one multipart request with the prepared metadata, its progress, and
// a cancel that rejects with "CANCELED".
import { isCancelledRequest } from '../../api/api-errors';
import type { ChatAttachmentRecord } from '../../contracts/chat';
import { uploadChatAttachment } from '../endpoints';
import type { AttachmentMeta } from './prepare';

export type UploadProgress = (ratio: number, status: 'uploading' | 'processing') => void;
export const CANCELED = 'CANCELED';

const decimal = (value: number | undefined) => (value === undefined ? undefined : String(Math.round(value)));

export function uploadFields(file: File, meta: AttachmentMeta) {
  return {
    file,
    category: meta.category,
    width: decimal(meta.width),
    height: decimal(meta.height),
    durationMs: decimal(meta.durationMs),
    waveform: meta.waveform || undefined,
    blurhash: meta.blurhash,
    originalSizeBytes: decimal(meta.originalSizeBytes),
    compressed: meta.compressed === undefined ? undefined : meta.compressed ? ('true' as const) : ('false' as const),
    metadata: meta.metadata ? JSON.stringify(meta.metadata) : undefined,
    thumbnail: meta.thumbnail,
  };
}

export function uploadAttachment(
  file: File,
  meta: AttachmentMeta,
  onProgress: UploadProgress,
  signal?: AbortSignal,
): { promise: Promise<ChatAttachmentRecord>; cancel: () => void } {
  const controller = new AbortController();
  if (signal?.aborted) controller.abort();
  else signal?.addEventListener('abort', () => controller.abort(), { once: true });
  const promise = (async () => {
    if (controller.signal.aborted) throw new Error(CANCELED);
    try {
      const record = await uploadChatAttachment.request(
        uploadFields(file, meta),
        {
          onUploadProgress: (event) => {
            if (!event.total) return;
            const ratio = event.loaded / event.total;
            onProgress(ratio, ratio >= 1 ? 'processing' : 'uploading');
          },
        },
        controller.signal,
      );
      onProgress(1, 'processing');
      return record;
    } catch (error) {
      if (controller.signal.aborted || isCancelledRequest(error)) throw new Error(CANCELED);
      throw error;
    }
  })();
  return { promise, cancel: () => controller.abort() };
}
