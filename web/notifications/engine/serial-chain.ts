// Runs steps one after another in the order they were queued; a failing step does not stop the
// ones after it.
export class SerialChain {
  #tail: Promise<void> = Promise.resolve();

  run(step: () => Promise<void>): void {
    this.#tail = this.#tail.then(step).catch((error: unknown) => {
      console.error('Notification presentation step failed', error);
    });
  }

  // Resolves once no step is queued or running, including steps queued while waiting.
  async idle(): Promise<void> {
    let tail: Promise<void>;
    do {
      tail = this.#tail;
      await tail;
    } while (tail !== this.#tail);
  }
}
