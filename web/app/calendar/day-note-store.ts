// Day-note edits not yet saved, shared by the whole application. Saves run one at a time, so an
// older text of a day never reaches the service after a newer one; an entry leaves the map only
// when the text that was saved is still the pending one.
export const NOTE_SAVE_DELAY_MS = 600;

export interface DayNoteStoreOptions {
  save(dateKey: string, content: string): Promise<unknown>;
  // After every run that sent something (the notes are read again).
  afterRun?(): void;
  delayMs?: number;
  logFailure?(dateKey: string, error: unknown): void;
}

export class DayNoteStore {
  private readonly pending = new Map<string, string>();
  private readonly listeners = new Set<() => void>();
  private timer: ReturnType<typeof setTimeout> | null = null;
  private running: Promise<void> | null = null;
  private runAgain = false;
  private version = 0;

  constructor(private readonly options: DayNoteStoreOptions) {}

  get(dateKey: string): string | undefined {
    return this.pending.get(dateKey);
  }

  hasPending(): boolean {
    return this.pending.size > 0;
  }

  /** Changes whenever the pending map does; for `useSyncExternalStore`. */
  snapshot(): number {
    return this.version;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  edit(dateKey: string, content: string): void {
    this.pending.set(dateKey, content);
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
      try {
        await this.options.save(dateKey, content);
        if (this.pending.get(dateKey) === content) {
          this.pending.delete(dateKey);
          this.changed();
        }
      } catch (error) {
        this.options.logFailure?.(dateKey, error);
      }
    }
    this.options.afterRun?.();
  }

  private changed(): void {
    this.version += 1;
    for (const listener of this.listeners) listener();
  }
}
