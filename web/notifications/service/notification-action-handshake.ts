// The service window's request to the main window to carry out a toast's action, and the wait
// for its answer.
import type { SanitizedAction } from '../../app/contracts/notifications/actions';
import type { MainToServiceMessage, ServiceToMainMessage } from '../../app/contracts/notifications/window-messages';

export const ACTION_ANSWER_TIMEOUT_MS = 10_000;

export const handshakeMessages = {
  disposed: 'Notification action handshake disposed',
  duplicate: 'Duplicate notification action request id',
  notReady: 'Notification main window not ready',
  deliveryFailed: 'Notification action delivery failed',
  cancelled: 'Notification action cancelled',
} as const;

interface Waiting {
  resolve(): void;
  reject(error: Error): void;
  timer: ReturnType<typeof setTimeout>;
}

export interface HandshakeOptions {
  send(message: ServiceToMainMessage): Promise<void>;
  ids?: () => string;
  timeoutMs?: number;
}

export class NotificationActionHandshake {
  readonly #send: HandshakeOptions['send'];
  readonly #ids: () => string;
  readonly #timeoutMs: number;
  readonly #waiting = new Map<string, Waiting>();
  #disposed = false;

  constructor(options: HandshakeOptions) {
    this.#send = options.send;
    this.#ids = options.ids ?? (() => crypto.randomUUID());
    this.#timeoutMs = options.timeoutMs ?? ACTION_ANSWER_TIMEOUT_MS;
  }

  dispatch(action: SanitizedAction): Promise<void> {
    if (this.#disposed) return Promise.reject(new Error(handshakeMessages.disposed));
    const requestId = this.#ids();
    if (this.#waiting.has(requestId)) return Promise.reject(new Error(handshakeMessages.duplicate));
    return new Promise<void>((resolve, reject) => {
      const timer = setTimeout(() => {
        if (this.#waiting.delete(requestId)) reject(new Error(handshakeMessages.notReady));
      }, this.#timeoutMs);
      this.#waiting.set(requestId, { resolve, reject, timer });
      this.#send({ version: 1, type: 'action', requestId, action }).catch((error: unknown) => {
        const waiting = this.#waiting.get(requestId);
        if (!waiting) return;
        this.#waiting.delete(requestId);
        clearTimeout(waiting.timer);
        reject(error instanceof Error ? error : new Error(handshakeMessages.deliveryFailed));
      });
    });
  }

  handleResult(message: MainToServiceMessage): boolean {
    if (message.type !== 'action-result') return false;
    const waiting = this.#waiting.get(message.requestId);
    if (!waiting) return false;
    this.#waiting.delete(message.requestId);
    clearTimeout(waiting.timer);
    if (message.result === 'handled') waiting.resolve();
    else waiting.reject(new Error(handshakeMessages.cancelled));
    return true;
  }

  dispose(): void {
    if (this.#disposed) return;
    this.#disposed = true;
    for (const waiting of this.#waiting.values()) {
      clearTimeout(waiting.timer);
      waiting.reject(new Error(handshakeMessages.disposed));
    }
    this.#waiting.clear();
  }
}
