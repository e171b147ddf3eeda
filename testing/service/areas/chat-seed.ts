// A long conversation history for browser tests and the list benchmark: messages of several
// people a minute apart, ending now, with replies, reactions, pins, attachments and call records.
import { randomUUID } from 'node:crypto';
import type { ChatStore, SeedMessage } from './chat-store.ts';

export interface SeededHistory {
  ids: string[];
  pinnedIds: string[];
}

const REACTIONS = ['👍', '❤️', '😂', '🔥', '🎉'];
const MINUTE_MS = 60_000;

export function seedLongHistory(store: ChatStore, conversationId: string, senderIds: readonly string[], count: number, pinEvery = 2_500): SeededHistory {
  const newest = Date.now() - MINUTE_MS;
  const seeds: SeedMessage[] = [];
  const ids: string[] = [];
  const pinnedIds: string[] = [];
  for (let index = 0; index < count; index += 1) {
    const id = randomUUID();
    const senderId = senderIds[Math.floor(index / 3) % senderIds.length]!;
    const createdAt = new Date(newest - (count - 1 - index) * MINUTE_MS).toISOString();
    const isPinned = index % pinEvery === 1;
    const seed: SeedMessage = { id, senderId, createdAt, content: `<p>پیام شماره ${index}</p>`, isPinned };
    if (index % 10 === 5 && index > 0) seed.replyToId = ids[index - 3]!;
    if (index % 7 === 0) seed.reactions = senderIds.slice(0, 1 + (index % senderIds.length)).map((userId, at) => ({ userId, emoji: REACTIONS[(index + at) % REACTIONS.length]! }));
    if (index % 25 === 12) {
      seed.attachments = [
        {
          id: randomUUID(), fileName: `گزارش-${index}.pdf`, fileSize: 1024 * ((index % 90) + 1), mimeType: 'application/pdf', category: 'file', width: null, height: null,
          durationMs: null, waveform: null, blurhash: null, url: '', thumbnailUrl: null, previewUrl: null, metadata: null, compressed: false,
        },
      ];
    }
    if (index % 500 === 250) {
      seed.kind = 'callEnded';
      seed.content = '';
      seed.systemPayload = { durationSeconds: 125, participantIds: senderIds.slice(0, 2) };
    }
    if (isPinned) pinnedIds.push(id);
    ids.push(id);
    seeds.push(seed);
  }
  store.seedHistory(conversationId, seeds);
  return { ids, pinnedIds };
}
