// Voice notes and audio files for tests: real WAV bytes of a few seconds, a stored outline of
// levels, and a message that carries them.
import type { ChatAttachmentRecord, ChatMessage } from '../../../web/app/contracts/chat.ts';
import { CHAT_ATTACHMENT_PREFIX, type ChatAttachmentStore } from './chat-attachments.ts';
import type { ChatStore } from './chat-store.ts';

const SAMPLE_RATE = 8_000;
const OUTLINE_BYTES = 64;

// A tone that swells and fades, so its outline is not flat; 16-bit mono PCM.
export function toneWav(seconds: number, frequency = 440): { bytes: Buffer; levels: number[] } {
  const count = Math.round(seconds * SAMPLE_RATE);
  const bytes = Buffer.alloc(44 + count * 2);
  bytes.write('RIFF', 0, 'ascii');
  bytes.writeUInt32LE(36 + count * 2, 4);
  bytes.write('WAVEfmt ', 8, 'ascii');
  bytes.writeUInt32LE(16, 16);
  bytes.writeUInt16LE(1, 20);
  bytes.writeUInt16LE(1, 22);
  bytes.writeUInt32LE(SAMPLE_RATE, 24);
  bytes.writeUInt32LE(SAMPLE_RATE * 2, 28);
  bytes.writeUInt16LE(2, 32);
  bytes.writeUInt16LE(16, 34);
  bytes.write('data', 36, 'ascii');
  bytes.writeUInt32LE(count * 2, 40);
  const envelope = (at: number) => 0.2 + 0.8 * Math.abs(Math.sin((Math.PI * 3 * at) / count));
  for (let at = 0; at < count; at += 1) {
    bytes.writeInt16LE(Math.round(0.5 * envelope(at) * Math.sin((2 * Math.PI * frequency * at) / SAMPLE_RATE) * 32_767), 44 + at * 2);
  }
  const levels = Array.from({ length: OUTLINE_BYTES }, (_, index) => Math.round(envelope(((index + 0.5) * count) / OUTLINE_BYTES) * 255));
  return { bytes, levels };
}

export interface SoundSeed {
  category: 'voice' | 'audio';
  fileName: string;
  seconds: number;
  // Without it the player has to read the duration from the file.
  storeDuration?: boolean;
  metadata?: ChatAttachmentRecord['metadata'];
  // The message keeps an address that no longer answers, as a stored one that expired.
  expiredAddress?: boolean;
}

export function seedSoundMessage(
  chat: { store: ChatStore; attachments: ChatAttachmentStore },
  origin: string,
  conversationId: string,
  senderId: string,
  seed: SoundSeed,
): { message: ChatMessage; attachment: ChatAttachmentRecord } {
  const { bytes, levels } = toneWav(seed.seconds, seed.category === 'voice' ? 330 : 523);
  const attachment = chat.attachments.adopt(senderId, { fileName: seed.fileName, mimeType: 'audio/wav', bytes }, origin, {
    category: seed.category,
    durationMs: seed.storeDuration === false ? null : Math.round(seed.seconds * 1000),
    waveform: seed.category === 'voice' ? Buffer.from(levels).toString('base64') : null,
    metadata: seed.metadata ?? null,
  });
  chat.attachments.markClaimed([attachment.id]);
  const carried = seed.expiredAddress ? { ...attachment, url: `${origin}${CHAT_ATTACHMENT_PREFIX}expired-${attachment.id}` } : attachment;
  const message = chat.store.send(conversationId, senderId, { content: '' }, [carried]);
  return { message, attachment };
}
