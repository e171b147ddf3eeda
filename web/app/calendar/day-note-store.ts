// Day-note edits not yet saved, shared by the whole application. Saves run one at a time, so an
// older text of a day never reaches the service after a newer one; an entry leaves the map only
// when the text that was saved is still the pending one.
//
// Every save names the note it builds on (`base`: the service's text the editor started from, or
// the last text this page saved), and the service refuses it when the note is no longer that, so
// an edit never wipes a change made elsewhere (another tab, another device) that this page has
// not seen. A refused save reads the note again and keeps both texts (`merge`), then saves that.
export const NOTE_SAVE_DELAY_MS = 600;

export interface UnsavedNote {
  date: string;
  content: string;
  basedOn: string;
}

export interface DayNoteStoreOptions {
  save(dateKey: string, content: string, basedOn: string): Promise<unknown>;
  // The day's note as the service holds it now ("" for none).
  read(dateKey: string): Promise<string>;
  // The service refused the save because the note changed since `basedOn`.
  isConflict(error: unknown): boolean;
  merge(stored: string, mine: string): string;
  // After a change made elsewhere was folded into this page's edit.
  onMerged?(dateKey: string): void;
  // After every run that sent something (the notes are read again).
  afterRun?(): void;
  delayMs?: number;
  logFailure?(dateKey: string, error: unknown): void;
}

export class DayNoteStore {
  private readonly pending = new Map<string, string>();
  // The service's text each day's edits build on, as this page last read or saved it.
  private readonly bases = new Map<string, string>();
  // Bumped when the text an editor should start from changed under it (read or merged).
  private readonly revisions = new Map<string, number>();
  // The clock of the last save of each day sent or answered; a read older than it may predate it.
  private readonly savedAt = new Map<string, number>();
  private clockValue = 0;
  private readonly listeners = new Set<() => void>();
  private timer: ReturnType<typeof setTimeout> | null = null;
  private running: Promise<void> | null = null;
  private runAgain = false;
  private version = 0;

  constructor(private readonly options: DayNoteStoreOptions) {}

  get(dateKey: string): string | undefined {
    return this.pending.get(dateKey);
  }

  /** What an editor of the day starts from: the pending edit, else the service's text; undefined while unread. */
  startText(dateKey: string): string | undefined {
    return this.pending.get(dateKey) ?? this.bases.get(dateKey);
  }

  revision(dateKey: string): number {
    return this.revisions.get(dateKey) ?? 0;
  }

  /** The pending edits with their bases, to be kept across a reload of the page. */
  unsaved(): UnsavedNote[] {
    return [...this.pending].map(([date, content]) => ({ date, content, basedOn: this.bases.get(date) ?? '' }));
  }

  /** Edits kept by a page that was reloaded before they were saved; a newer edit of the day wins. */
  restore(notes: readonly UnsavedNote[]): void {
    for (const note of notes) {
      if (this.pending.has(note.date)) continue;
      this.pending.set(note.date, note.content);
      this.bases.set(note.date, note.basedOn);
    }
    if (notes.length > 0) this.changed();
  }

  hasPending(): boolean {
    return this.pending.size > 0;
  }

  /** Taken before a read is sent and handed to `seen` with its answer. */
  clock(): number {
    return ++this.clockValue;
  }

  /**
   * A read of the day answered `content`. Taken as the base unless an edit is pending (its save
   * settles with the service) or a save of the day was sent after the read was.
   */
  seen(dateKey: string, content: string, readAt: number): void {
    if (this.pending.has(dateKey) || (this.savedAt.get(dateKey) ?? 0) > readAt) return;
    if (this.bases.get(dateKey) === content) return;
    this.bases.set(dateKey, content);
    this.bump(dateKey);
  }

  /** Changes whenever the pending map or a start text does; for `useSyncExternalStore`. */
  snapshot(): number {
    return this.version;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /**
   * An editor's text. One made before the day's start text last changed (`revision`) has not
   * seen that text, so what it typed is kept beside it rather than over it.
   */
  edit(dateKey: string, content: string, revision = this.revision(dateKey)): void {
    const start = this.startText(dateKey);
    const unseen = revision !== this.revision(dateKey) && start !== undefined;
    this.pending.set(dateKey, unseen ? this.options.merge(start, content) : content);
    this.changed();
    this.cancelTimer();
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.flush();
    }, this.options.delayMs ?? NOTE_SAVE_DELAY_MS);
  }

  cancelTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  /** Saves every pending edit now; resolves when no run is left. */
  flush(): Promise<void> {
    this.cancelTimer();
    if (this.running) {
      this.runAgain = true;
      return this.running;
    }
    if (this.pending.size === 0) return Promise.resolve();
    this.running = this.runUntilSettled().finally(() => {
      this.running = null;
    });
    return this.running;
  }

  private async runUntilSettled(): Promise<void> {
    do {
      this.runAgain = false;
      await this.runOnce();
    } while (this.runAgain && this.pending.size > 0);
  }

  private async runOnce(): Promise<void> {
    const batch = [...this.pending];
    if (batch.length === 0) return;
    for (const [dateKey, content] of batch) {
      // An editor that could not read the note started from nothing, and builds on nothing.
      const basedOn = this.bases.get(dateKey) ?? '';
      try {
        this.savedAt.set(dateKey, this.clock());
        await this.options.save(dateKey, content, basedOn);
        this.savedAt.set(dateKey, this.clock());
        this.bases.set(dateKey, content);
        if (this.pending.get(dateKey) === content) this.pending.delete(dateKey);
        this.changed();
      } catch (error) {
        if (this.options.isConflict(error)) await this.takeChangeMadeElsewhere(dateKey);
        else this.options.logFailure?.(dateKey, error);
      }
    }
    this.options.afterRun?.();
  }

  private async takeChangeMadeElsewhere(dateKey: string): Promise<void> {
    let stored: string;
    try {
      stored = await this.options.read(dateKey);
    } catch (error) {
      this.options.logFailure?.(dateKey, error);
      return;
    }
    const mine = this.pending.get(dateKey);
    if (mine === undefined) return;
    this.bases.set(dateKey, stored);
    // Already there (a save that landed but whose answer was lost, sent again after a reload).
    if (mine === stored) {
      this.pending.delete(dateKey);
      this.changed();
      return;
    }
    this.pending.set(dateKey, this.options.merge(stored, mine));
    this.bump(dateKey);
    this.runAgain = true;
    this.options.onMerged?.(dateKey);
  }

  private bump(dateKey: string): void {
    this.revisions.set(dateKey, this.revision(dateKey) + 1);
    this.changed();
  }

  private changed(): void {
    this.version += 1;
    for (const listener of this.listeners) listener();
  }
}
