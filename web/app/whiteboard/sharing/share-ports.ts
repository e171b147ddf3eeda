// The sharing steps bound to this application: the session, the chat's size rule and upload, the
// mail attachment store, the composer hand-off and the router.
import type { NavigateFunction } from 'react-router';
import { z } from 'zod';
import { ChatLimitError, isOverChatLimit } from '../../chat/composer/chat-limits';
import { stashChatComposeAttachment } from '../../chat/composer/compose-handoff';
import { uploadAttachment } from '../../chat/composer/upload-attachment';
import type { MailAttachmentRecord } from '../../drive/contracts';
import { uploadMailAttachment } from '../../editor/editor-endpoints';
import { readStoredSession, sessionStorageKey } from '../../session/session-store';
import type { SharePorts } from './whiteboard-sharing';

// What the compose page takes as a seed's attachment; anything else is refused here, not there.
const mailAttachmentRecordSchema = z.object({
  id: z.string(),
  messageId: z.string().nullable(),
  fileName: z.string(),
  fileSize: z.number().finite().min(0),
  mimeType: z.string(),
  createdAt: z.string(),
  url: z.string(),
  urlExpiresAt: z.string(),
}) satisfies z.ZodType<MailAttachmentRecord>;

async function imageSize(file: File): Promise<{ width: number; height: number } | null> {
  try {
    const bitmap = await createImageBitmap(file);
    const size = { width: bitmap.width, height: bitmap.height };
    bitmap.close();
    return size;
  } catch {
    return null;
  }
}

export function sharePorts(navigate: NavigateFunction): SharePorts {
  return {
    owner: () => {
      const userId = readStoredSession()?.user?.id;
      return userId ? { userId, scope: sessionStorageKey() } : null;
    },
    chatLimitError: (file) => (isOverChatLimit(file) ? new ChatLimitError(file) : null),
    imageSize,
    uploadChat: (file, size, onProgress, signal) =>
      uploadAttachment(file, { category: 'image', compressed: false, ...(size ?? {}) }, onProgress, signal).promise,
    uploadMail: async (file, onProgress, signal) => {
      const answer = await uploadMailAttachment.request(
        { file },
        { onUploadProgress: (event) => event.total && onProgress(event.loaded / event.total) },
        signal,
      );
      return mailAttachmentRecordSchema.parse(answer);
    },
    stashChat: (attachment, conversationId) => stashChatComposeAttachment(attachment, conversationId),
    openChat: (conversationId, seed) => void navigate(`/panel/chat/${encodeURIComponent(conversationId)}`, { state: { chatAttachmentSeed: seed } }),
    openCompose: (seed) => void navigate('/panel/compose', { state: seed }),
  };
}
