// Files chosen in the send dialog: shown at once as an optimistic message, prepared and uploaded
// in parallel, then posted straight to the service (online only). Every attachment of the message
// gets a cancel that drops the whole message and a retry that reuses what already arrived.
import { onlineManager, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useStore } from 'jotai';
import { useCallback } from 'react';
import { uuidv7 } from 'uuidv7';
import type { ChatMessage } from '../../contracts/chat';
import { toast } from '../../kit/toast/toaster';
import { replyToMessageAtom } from '../atoms';
import { bumpConversation, insertOptimisticMessage, patchOptimisticAttachment, removeOptimisticMessage, replaceOptimisticMessage } from '../cache';
import { deleteChatAttachment, sendChatMessage } from '../endpoints';
import { buildOptimisticMessage, temporaryMessageId } from '../message-rules';
import { composerMessages as text } from '../messages';
import { ChatLimitError, isOverChatLimit } from './chat-limits';
import { plainTextToMessageHtml } from './message-html';
import { prepare, type AttachIntent, type AttachmentCategory } from './prepare';
import { CANCELED, uploadAttachment } from './upload-attachment';
import { clearUploadControl, setUploadControl } from './upload-controls';
import { categoryOfType, revokeLater } from './use-upload-manager';

export interface SendItem {
  file: File;
  intent: AttachIntent;
}

export interface SendAttachmentsArgs {
  conversationId: string;
  senderId: string;
  caption: string;
  replyTo: ChatMessage | null;
  items: readonly SendItem[];
}

const INTENT_CATEGORY: Partial<Record<AttachIntent, AttachmentCategory>> = { file: 'file', photo: 'image', video: 'video', audio: 'audio', voice: 'voice' };
const SENT_PREVIEW_TTL_MS = 30_000;

interface RunItem extends SendItem {
  localId: string;
  previewUrl: string;
  attachmentId: string | null;
  controller: AbortController;
}

export function startAttachmentSend(client: QueryClient, args: SendAttachmentsArgs, onReplyCleared: () => void): string | null {
  if (!onlineManager.isOnline()) {
    toast.error(text.offlineFiles);
    return null;
  }
  const clientId = uuidv7();
  const tempId = temporaryMessageId(clientId);
  const { conversationId } = args;
  const items: RunItem[] = args.items.map((item) => ({
    ...item,
    localId: uuidv7(),
    previewUrl: URL.createObjectURL(item.file),
    attachmentId: null,
    controller: new AbortController(),
  }));
  let messageController = new AbortController();
  const content = plainTextToMessageHtml(args.caption);
  const optimistic = buildOptimisticMessage({
    tempId,
    conversationId,
    senderId: args.senderId,
    content,
    replyTo: args.replyTo,
    attachments: items.map((item) => ({
      id: item.localId,
      _localId: item.localId,
      _uploadStatus: 'preparing',
      _uploadProgress: 0,
      fileName: item.file.name,
      fileSize: item.file.size,
      mimeType: item.file.type,
      category: INTENT_CATEGORY[item.intent] ?? categoryOfType(item.file.type),
      previewUrl: item.previewUrl,
      url: null,
      thumbnailUrl: null,
      width: null,
      height: null,
      durationMs: null,
      waveform: null,
      blurhash: null,
      metadata: null,
    })),
  });
  insertOptimisticMessage(client, conversationId, optimistic);
  bumpConversation(client, conversationId, optimistic);
  onReplyCleared();

  const patchItem = (item: RunItem, change: Record<string, unknown>) => patchOptimisticAttachment(client, conversationId, tempId, item.localId, change);
  const clearControls = () => items.forEach((item) => clearUploadControl(item.localId));
  const revokeAll = (afterMs: number) => revokeLater(items.map((item) => item.previewUrl), afterMs);

  async function uploadOne(item: RunItem): Promise<void> {
    if (item.attachmentId) return;
    const prepared = await prepare(item.file, item.intent);
    if (isOverChatLimit(prepared.file)) throw new ChatLimitError(prepared.file);
    if (item.controller.signal.aborted) throw new Error(CANCELED);
    const { meta } = prepared;
    patchItem(item, {
      category: meta.category,
      width: meta.width ?? null,
      height: meta.height ?? null,
      blurhash: meta.blurhash ?? null,
      durationMs: meta.durationMs ?? null,
      waveform: meta.waveform ?? null,
      _uploadStatus: 'uploading',
    });
    const run = uploadAttachment(prepared.file, meta, (ratio, status) => patchItem(item, { _uploadProgress: ratio, _uploadStatus: status }), item.controller.signal);
    const record = await run.promise;
    item.attachmentId = record.id;
    patchItem(item, { ...record, _uploadStatus: 'processing', _uploadProgress: 1 });
  }

  async function run(): Promise<void> {
    const outcomes = await Promise.allSettled(items.map(uploadOne));
    const failures = outcomes.flatMap((outcome) => (outcome.status === 'rejected' ? [outcome.reason as unknown] : []));
    if (failures.some((failure) => failure instanceof Error && failure.message === CANCELED)) return;
    if (failures.length) {
      for (const item of items) if (!item.attachmentId) patchItem(item, { _uploadStatus: 'error' });
      const limit = failures.find((failure): failure is ChatLimitError => failure instanceof ChatLimitError);
      toast.error(limit?.message ?? text.uploadFailed, limit ? { description: limit.fileName } : undefined);
      return;
    }
    try {
      const message = await sendChatMessage.request(
        conversationId,
        { id: clientId, content, replyToId: args.replyTo?.id ?? null, attachmentIds: items.map((item) => item.attachmentId!) },
        undefined,
        messageController.signal,
      );
      replaceOptimisticMessage(client, conversationId, tempId, message);
      bumpConversation(client, conversationId, message);
      clearControls();
      revokeAll(SENT_PREVIEW_TTL_MS);
    } catch {
      if (messageController.signal.aborted) return;
      for (const item of items) patchItem(item, { _uploadStatus: 'error' });
      toast.error(text.sendFailed);
    }
  }

  const cancel = () => {
    items.forEach((item) => item.controller.abort());
    messageController.abort();
    for (const item of items) if (item.attachmentId) deleteChatAttachment.request(item.attachmentId).catch(() => undefined);
    removeOptimisticMessage(client, conversationId, tempId);
    clearControls();
    revokeAll(0);
  };
  const retry = () => {
    messageController = new AbortController();
    for (const item of items) {
      if (item.attachmentId) continue;
      item.controller = new AbortController();
      patchItem(item, { _uploadStatus: 'preparing', _uploadProgress: 0 });
    }
    void run();
  };
  for (const item of items) setUploadControl(item.localId, { cancel, retry });
  void run();
  return tempId;
}

export function useSendAttachments() {
  const client = useQueryClient();
  const store = useStore();
  return useCallback((args: SendAttachmentsArgs) => startAttachmentSend(client, args, () => store.set(replyToMessageAtom, null)), [client, store]);
}
