// A start-up step that fails is tried again after a growing pause instead of leaving the service
// window idle until the process restarts; every failure is visible in the service's status.
export const RETRY_FIRST_DELAY_MS = 1000;
export const RETRY_MAX_DELAY_MS = 30_000;

export type ServiceStatus =
  | { state: 'starting' }
  | { state: 'retrying'; step: string; attempt: number; error: string; nextAttemptInMs: number }
  | { state: 'running' }
  | { state: 'failed'; step: string; error: string }
  | { state: 'stopped' };

export class StartAbandoned extends Error {
  constructor() {
    super('Notification service start abandoned');
    this.name = 'StartAbandoned';
  }
}

export interface RetryOptions {
  sleep(ms: number): Promise<void>;
  abandoned(): boolean;
  report(status: ServiceStatus): void;
}

// Error texts here are fixed English texts or the shell's refusal texts: no secrets.
export const failureText = (error: unknown) => (error instanceof Error ? error.message : String(error));

export function retryDelay(attempt: number): number {
  return Math.min(RETRY_FIRST_DELAY_MS * 2 ** (attempt - 1), RETRY_MAX_DELAY_MS);
}

export async function withRetries<Value>(step: string, run: () => Promise<Value>, options: RetryOptions): Promise<Value> {
  for (let attempt = 1; ; attempt++) {
    if (options.abandoned()) throw new StartAbandoned();
    try {
      return await run();
    } catch (error) {
      if (options.abandoned()) throw new StartAbandoned();
      const delay = retryDelay(attempt);
      console.error('Notification service start-up step failed', step, failureText(error));
      options.report({ state: 'retrying', step, attempt, error: failureText(error), nextAttemptInMs: delay });
      await options.sleep(delay);
    }
  }
}
