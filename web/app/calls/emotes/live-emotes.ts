// The emotes on screen: the newest 30, each for 3 s. Owned by the call session.
import { LIVE_EMOTE_LIMIT, LIVE_EMOTE_MS, type Emote, type LiveEmote } from './emote-rules';

export class LiveEmoteList {
  #entries: readonly LiveEmote[] = [];
  #counter = 0;
  readonly #timers = new Set<ReturnType<typeof setTimeout>>();
  readonly #listeners = new Set<() => void>();

  readonly entries = () => this.#entries;

  readonly subscribe = (listener: () => void) => {
    this.#listeners.add(listener);
    return () => void this.#listeners.delete(listener);
  };

  add(identity: string, emoji: Emote): void {
    this.#counter += 1;
    const entry: LiveEmote = { id: `${identity}:${this.#counter}`, emoji, identity };
    this.#set([...this.#entries, entry].slice(-LIVE_EMOTE_LIMIT));
    const timer = setTimeout(() => {
      this.#timers.delete(timer);
      this.#set(this.#entries.filter((live) => live !== entry));
    }, LIVE_EMOTE_MS);
    this.#timers.add(timer);
  }

  dispose(): void {
    for (const timer of this.#timers) clearTimeout(timer);
    this.#timers.clear();
    this.#listeners.clear();
  }

  #set(next: readonly LiveEmote[]): void {
    if (next.length === this.#entries.length && next.every((entry, index) => entry === this.#entries[index])) return;
    this.#entries = next;
    for (const listener of this.#listeners) listener();
  }
}
