// Edits of notes waiting to be sent: applied to the visible notes at once, sent by the flush.
// Only the very patch object that was sent is removed after its answer, so an edit made while
// its request was in flight waits for the next flush.
import type { StickyNote, StickyNotePatch } from './contracts';
import { loggableError } from '../api/loggable-error';

export type SendPatch = (noteId: string, patch: StickyNotePatch) => Promise<StickyNote>;

export class PendingPatches {
  #patches = new Map<string, StickyNotePatch>();
  #listeners = new Set<() => void>();
  #flushing: Promise<void> | null = null;

  subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  };

  #changed(): void {
    this.#patches = new Map(this.#patches);
    for (const listener of this.#listeners) listener();
  }

  snapshot = (): ReadonlyMap<string, StickyNotePatch> => this.#patches;

  get hasPending(): boolean {
    return this.#patches.size > 0;
  }

  schedule(noteId: string, patch: StickyNotePatch): void {
    this.#patches.set(noteId, { ...this.#patches.get(noteId), ...patch });
    this.#changed();
  }

  forget(noteId: string): void {
    if (this.#patches.delete(noteId)) this.#changed();
  }

  // One flush at a time: a flush asked for while one runs waits for it and then runs its own.
  flush(send: SendPatch, onSaved: (note: StickyNote) => void): Promise<void> {
    const previous = this.#flushing ?? Promise.resolve();
    const run = previous.then(() => this.#flushOnce(send, onSaved));
    const tracked = run.finally(() => {
      if (this.#flushing === tracked) this.#flushing = null;
    });
    this.#flushing = tracked;
    return tracked;
  }

  async #flushOnce(send: SendPatch, onSaved: (note: StickyNote) => void): Promise<void> {
    for (const [noteId, patch] of [...this.#patches]) {
      if (Object.keys(patch).length === 0) continue;
      try {
        onSaved(await send(noteId, patch));
        if (this.#patches.get(noteId) === patch) {
          this.#patches.delete(noteId);
          this.#changed();
        }
      } catch (error) {
        console.error('Failed to save sticky note:', loggableError(error));
      }
    }
  }
}

export function applyPatches(notes: readonly StickyNote[], patches: ReadonlyMap<string, StickyNotePatch>): StickyNote[] {
  return notes.map((note) => {
    const patch = patches.get(note.id);
    return patch ? { ...note, ...patch } : note;
  });
}

export const stickyNotePatches = new PendingPatches();
