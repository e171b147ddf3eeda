// Runs at most `limit` tasks at a time; the rest wait their turn in order. A task whose signal
// aborts while it waits never starts.
export type LimitedRun = <T>(task: () => Promise<T>, signal?: AbortSignal) => Promise<T>;

export function createRequestLimit(limit: number): LimitedRun {
  let running = 0;
  const waiting: (() => void)[] = [];
  const release = () => {
    running -= 1;
    waiting.shift()?.();
  };
  return <T>(task: () => Promise<T>, signal?: AbortSignal) =>
    new Promise<T>((resolve, reject) => {
      const start = () => {
        if (signal?.aborted) {
          reject(signal.reason);
          waiting.shift()?.();
          return;
        }
        running += 1;
        task().then(resolve, reject).finally(release);
      };
      if (running < limit) start();
      else waiting.push(start);
    });
}
