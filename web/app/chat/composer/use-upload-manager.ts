// The composer's attachment chips: each file prepared, checked against its class limit and
// uploaded with progress; removal cancels it and deletes what the service already holds.
import { useCallback, useMemo, useRef, useState } from 'react';
import { uuidv7 } from 'uuidv7';
import type { ChatAttachment, ChatAttachmentRecord } from '../../contracts/chat';
import { toast } from '../../kit/toast/toaster';
import { deleteChatAttachment } from '../endpoints';
import { ChatLimitError, isOverChatLimit } from './chat-limits';
import { prepare, type AttachIntent, type AttachmentCategory, type AttachmentMeta } from './prepare';
import { CANCELED, uploadAttachment } from './upload-attachment';
import { isInFlight, type UploadStatus } from './upload-phase';

export const PREVIEW_TTL_MS = 60_000;

export interface UploadItem {
  localId: string;
  file: File | null;
  originalName: string;
  sizeBytes: number;
  mimeType: string;
  category: AttachmentCategory;
  previewUrl: string;
  status: UploadStatus;
  progress: number;
  attachmentId: string | null;
  error: string | null;
  meta: AttachmentMeta | null;
}

export function categoryOfType(mimeType: string): AttachmentCategory {
  if (mimeType.startsWith('image/')) return 'image';
  if (mimeType.startsWith('video/')) return 'video';
  if (mimeType.startsWith('audio/')) return 'audio';
  return 'file';
}

export function revokeLater(addresses: readonly string[], afterMs: number): void {
  const local = addresses.filter((address) => address.startsWith('blob:'));
  if (local.length) setTimeout(() => local.forEach((address) => URL.revokeObjectURL(address)), afterMs);
}

export function toOptimisticAttachments(items: readonly UploadItem[]): ChatAttachment[] {
  return items
    .filter((item) => item.status === 'done' && item.attachmentId)
    .map((item) => ({
      id: item.attachmentId!,
      fileName: item.originalName,
      fileSize: item.sizeBytes,
      mimeType: item.mimeType,
      category: item.category,
      width: item.meta?.width ?? null,
      height: item.meta?.height ?? null,
      durationMs: item.meta?.durationMs ?? null,
      waveform: item.meta?.waveform ?? null,
      blurhash: item.meta?.blurhash ?? null,
      url: item.file ? null : item.previewUrl,
      thumbnailUrl: null,
      previewUrl: item.previewUrl,
      metadata: null,
    }));
}

function newItem(file: File, status: UploadStatus, category: AttachmentCategory): UploadItem {
  return {
    localId: uuidv7(),
    file,
    originalName: file.name,
    sizeBytes: file.size,
    mimeType: file.type,
    category,
    previewUrl: URL.createObjectURL(file),
    status,
    progress: 0,
    attachmentId: null,
    error: null,
    meta: null,
  };
}

export function useUploadManager() {
  const [items, setItems] = useState<UploadItem[]>([]);
  const cancels = useRef(new Map<string, () => void>());
  const latest = useRef(items);
  latest.current = items;

  // Updates by local id: late progress of a removed item changes nothing.
  const patch = useCallback((localId: string, change: Partial<UploadItem>) => {
    setItems((current) => current.map((item) => (item.localId === localId ? { ...item, ...change } : item)));
  }, []);

  const upload = useCallback(
    async (localId: string, file: File, meta: AttachmentMeta, aborted: AbortSignal) => {
      const run = uploadAttachment(file, meta, (progress, status) => patch(localId, { progress, status }), aborted);
      try {
        const record = await run.promise;
        patch(localId, { status: 'done', progress: 1, attachmentId: record.id });
      } catch (error) {
        const message = error instanceof Error ? error.message : String(error);
        patch(localId, message === CANCELED ? { status: 'canceled' } : { status: 'error', error: message });
      } finally {
        cancels.current.delete(localId);
      }
    },
    [patch],
  );

  const start = useCallback(
    (item: UploadItem, run: (signal: AbortSignal) => Promise<void>) => {
      const controller = new AbortController();
      cancels.current.set(item.localId, () => controller.abort());
      setItems((current) => [...current, item]);
      void run(controller.signal);
    },
    [],
  );

  const add = useCallback(
    (file: File, intent: AttachIntent = 'auto') => {
      const item = newItem(file, 'preparing', categoryOfType(file.type));
      start(item, async (signal) => {
        let prepared;
        try {
          prepared = await prepare(file, intent);
        } catch (error) {
          patch(item.localId, { status: 'error', error: error instanceof Error ? error.message : String(error) });
          return;
        }
        if (signal.aborted) return patch(item.localId, { status: 'canceled' });
        if (isOverChatLimit(prepared.file)) {
          const refusal = new ChatLimitError(prepared.file);
          toast.error(refusal.message, { description: file.name });
          return patch(item.localId, { status: 'error', error: refusal.message });
        }
        patch(item.localId, {
          file: prepared.file,
          sizeBytes: prepared.file.size,
          mimeType: prepared.file.type,
          category: prepared.meta.category,
          meta: prepared.meta,
          status: 'uploading',
        });
        await upload(item.localId, prepared.file, prepared.meta, signal);
      });
    },
    [patch, start, upload],
  );

  const addPrepared = useCallback(
    (file: File, meta: AttachmentMeta) => {
      const item = { ...newItem(file, 'uploading', meta.category), meta };
      start(item, (signal) => upload(item.localId, file, meta, signal));
    },
    [start, upload],
  );

  const addTransferred = useCallback((attachments: readonly ChatAttachmentRecord[]) => {
    setItems((current) => [
      ...current,
      ...attachments.map<UploadItem>((attachment) => ({
        localId: uuidv7(),
        file: null,
        originalName: attachment.fileName,
        sizeBytes: attachment.fileSize,
        mimeType: attachment.mimeType,
        category: attachment.category,
        previewUrl: attachment.previewUrl ?? attachment.thumbnailUrl ?? attachment.url,
        status: 'done',
        progress: 1,
        attachmentId: attachment.id,
        error: null,
        meta: {
          category: attachment.category,
          ...(attachment.width !== null ? { width: attachment.width } : {}),
          ...(attachment.height !== null ? { height: attachment.height } : {}),
          ...(attachment.durationMs !== null ? { durationMs: attachment.durationMs } : {}),
          ...(attachment.waveform ? { waveform: attachment.waveform } : {}),
          ...(attachment.blurhash ? { blurhash: attachment.blurhash } : {}),
          compressed: attachment.compressed,
        },
      })),
    ]);
  }, []);

  const remove = useCallback((localId: string) => {
    const item = latest.current.find((candidate) => candidate.localId === localId);
    if (!item) return;
    if (isInFlight(item.status)) cancels.current.get(localId)?.();
    cancels.current.delete(localId);
    if (item.attachmentId) deleteChatAttachment.request(item.attachmentId).catch(() => undefined);
    if (item.file) URL.revokeObjectURL(item.previewUrl);
    setItems((current) => current.filter((candidate) => candidate.localId !== localId));
  }, []);

  // After a send: the optimistic message still shows the previews for a while.
  const reset = useCallback(() => {
    revokeLater(
      latest.current.filter((item) => item.file).map((item) => item.previewUrl),
      PREVIEW_TTL_MS,
    );
    cancels.current.clear();
    setItems([]);
  }, []);

  const readyIds = useMemo(() => items.filter((item) => item.status === 'done' && item.attachmentId).map((item) => item.attachmentId!), [items]);
  const hasInFlight = items.some((item) => isInFlight(item.status));
  return { items, add, addPrepared, addTransferred, remove, reset, readyIds, hasInFlight };
}
