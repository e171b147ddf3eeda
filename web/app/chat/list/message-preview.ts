// The one-line preview of a conversation's last message.
import type { MessageSummary } from '../../contracts/chat';
import { toPersianDigits } from '../../format/digits';
import { htmlFragmentText } from '../../rich-text/text';
import { chatListMessages as text } from '../messages';

type Attachment = MessageSummary['attachments'][number] & { metadata?: { title?: string | null } | null };
type Previewed = Pick<MessageSummary, 'content' | 'kind'> & { attachments: readonly Attachment[] };

export function messageText(html: string): string {
  return htmlFragmentText(html).trim();
}

export function messagePreview(message: Previewed | null | undefined): string {
  if (!message) return '';
  const call = text.call[message.kind];
  if (call) return call;
  const body = messageText(message.content);
  if (body) return body;
  const { attachments } = message;
  if (attachments.length > 1) return text.files(toPersianDigits(attachments.length));
  const [only] = attachments;
  if (!only) return '';
  switch (only.category) {
    case 'image':
      return text.image;
    case 'video':
      return text.video;
    case 'voice':
      return text.voice;
    case 'audio':
      return `🎵 ${only.metadata?.title?.trim() || only.fileName}`;
    default:
      return `📎 ${only.fileName}`;
  }
}
