// Sending and receiving emotes: the sender spaces its own sends, every receiver rate-limits each
// sender before it even reads the payload.
import type { DataMessage } from '../room/call-room';
import { decodeEmote, EMOTE_SEND_SPACING_MS, EMOTE_TOPIC, encodeEmote, takeEmoteToken, type Emote, type EmoteBucket } from './emote-rules';
import type { LiveEmoteList } from './live-emotes';

export interface EmoteExchangeParts {
  list: LiveEmoteList;
  publish(payload: Uint8Array): Promise<void>;
  localIdentity(): string;
  now?: () => number;
}

export class EmoteExchange {
  readonly #parts: EmoteExchangeParts;
  readonly #now: () => number;
  readonly #buckets = new Map<string, EmoteBucket>();
  #lastSent: number | null = null;

  constructor(parts: EmoteExchangeParts) {
    this.#parts = parts;
    this.#now = parts.now ?? Date.now;
  }

  send(emoji: Emote): void {
    const now = this.#now();
    if (this.#lastSent !== null && now - this.#lastSent < EMOTE_SEND_SPACING_MS) return;
    this.#lastSent = now;
    this.#parts.list.add(this.#parts.localIdentity(), emoji);
    // Lossy by design: a lost emote is not worth a retry.
    void this.#parts.publish(encodeEmote(emoji)).catch(() => undefined);
  }

  receive({ payload, topic, sender }: DataMessage): void {
    if (topic !== EMOTE_TOPIC || !sender) return;
    const { bucket, admitted } = takeEmoteToken(this.#buckets.get(sender), this.#now());
    this.#buckets.set(sender, bucket);
    if (!admitted) return;
    const emoji = decodeEmote(payload);
    if (emoji) this.#parts.list.add(sender, emoji);
  }

  forgetAllBut(present: ReadonlySet<string>): void {
    for (const identity of this.#buckets.keys()) if (!present.has(identity)) this.#buckets.delete(identity);
  }
}
