// The sharing steps bound to this application: the session, the chat's size rule and upload, the
// mail attachment store, the composer hand-off and the router.
import type { NavigateFunction } from 'react-router';
import { ChatLimitError, isOverChatLimit } from '../../chat/composer/chat-limits';
import { stashChatComposeAttachment } from '../../chat/composer/compose-handoff';
import { uploadAttachment } from '../../chat/composer/upload-attachment';
import { uploadMailAttachment } from '../../mail/compose/draft-endpoints';
import { readStoredSession, sessionStorageKey } from '../../session/session-store';
import type { SharePorts } from './whiteboard-sharing';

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
    uploadMail: (file, onProgress, signal) => uploadMailAttachment(file, { signal, onProgress: (percent) => onProgress(percent / 100) }),
    stashChat: (attachment, conversationId) => stashChatComposeAttachment(attachment, conversationId),
    openChat: (conversationId, seed) => void navigate(`/panel/chat/${encodeURIComponent(conversationId)}`, { state: { chatAttachmentSeed: seed } }),
    openCompose: (seed) => void navigate('/panel/compose', { state: seed }),
  };
}
