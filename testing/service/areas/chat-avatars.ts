// Conversation avatars: a multipart PUT with the field `file` (an image of at most 10 MiB), the
// stored picture under its own address, and its removal.
import { randomUUID } from 'node:crypto';
import { ProblemReply } from '../replies.ts';

export const CHAT_AVATAR_PREFIX = '/storage/chat-avatars/';
export const CHAT_AVATAR_MAX_BYTES = 10 * 1024 * 1024;

interface StoredAvatar {
  bytes: Buffer;
  type: string;
}

export class ChatAvatarStore {
  readonly #pictures = new Map<string, StoredAvatar>();

  // Checks the upload and keeps it; the caller records the answered address on the conversation.
  async accept(contentType: string, body: Buffer, origin: string): Promise<{ key: string; avatarUrl: string }> {
    if (!contentType.startsWith('multipart/form-data')) throw new ProblemReply('MALFORMED_REQUEST', { detail: 'Send the picture as multipart form data.' });
    const form = await new Response(new Uint8Array(body), { headers: { 'Content-Type': contentType } }).formData();
    const file = form.get('file');
    if (!(file instanceof Blob)) throw new ProblemReply('VALIDATION_FAILED', { errors: [{ pointer: '/file', detail: 'A picture is required.' }] });
    const type = file.type.toLowerCase();
    if (!type.startsWith('image/')) throw new ProblemReply('UNPROCESSABLE', { detail: 'The avatar must be an image.' });
    if (file.size > CHAT_AVATAR_MAX_BYTES) throw new ProblemReply('PAYLOAD_TOO_LARGE');
    const key = randomUUID();
    this.#pictures.set(key, { bytes: Buffer.from(await file.arrayBuffer()), type });
    return { key, avatarUrl: `${origin}${CHAT_AVATAR_PREFIX}${key}` };
  }

  forget(key: string): void {
    this.#pictures.delete(key);
  }

  forgetAddress(address: string | null): void {
    const at = address?.indexOf(CHAT_AVATAR_PREFIX) ?? -1;
    if (address && at >= 0) this.#pictures.delete(address.slice(at + CHAT_AVATAR_PREFIX.length));
  }

  picture(key: string): StoredAvatar | undefined {
    return this.#pictures.get(key);
  }
}
