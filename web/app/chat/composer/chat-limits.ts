// The chat's size rules as the composer applies them, with the person's message for a refusal.
import { CHAT_ATTACHMENT_LIMITS, chatAttachmentClass, type ChatAttachmentClass } from '../../contracts/attachments';
import { toPersianDigits } from '../../format/digits';
import { composerMessages as text } from '../messages';

export function chatLimitMessage(mediaType: string): string {
  const kind: ChatAttachmentClass = chatAttachmentClass(mediaType);
  return text.limit(text.className[kind] ?? kind, toPersianDigits(Math.round(CHAT_ATTACHMENT_LIMITS[kind] / 1_000_000)));
}

export class ChatLimitError extends Error {
  override readonly name = 'ChatLimitError';
  readonly fileName: string;
  constructor(file: { name: string; type: string }) {
    super(chatLimitMessage(file.type));
    this.fileName = file.name;
  }
}

export function isOverChatLimit(file: { size: number; type: string }): boolean {
  return file.size > CHAT_ATTACHMENT_LIMITS[chatAttachmentClass(file.type)];
}

const isImage = (file: { type: string }) => chatAttachmentClass(file.type) === 'image';

// Images always pass: they are re-encoded first and checked after.
export function acceptChatFiles<F extends File>(files: readonly F[], refuse: (error: ChatLimitError) => void): F[] {
  return files.filter((file) => {
    if (isImage(file) || !isOverChatLimit(file)) return true;
    refuse(new ChatLimitError(file));
    return false;
  });
}
