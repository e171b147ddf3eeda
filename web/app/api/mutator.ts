// The request functions through which every endpoint function goes: one per client. They answer
// the response body only, and the promise can be cancelled.
import type { AxiosInstance, AxiosRequestConfig, Method } from 'axios';
import { chatInstance, coreInstance, notificationInstance } from './instances';

export interface RequestDescription {
  url: string;
  method: Method;
  headers?: Record<string, string>;
  params?: unknown;
  data?: unknown;
  signal?: AbortSignal;
  timeout?: number;
}

export type RequestOptions = Omit<AxiosRequestConfig, 'headers' | 'signal'> & {
  headers?: Record<string, string>;
  signal?: AbortSignal;
};

export type CancellablePromise<T> = Promise<T> & { cancel(): void };

export type Mutator = <T>(description: RequestDescription, options?: RequestOptions) => CancellablePromise<T>;

function mutatorFor(instance: AxiosInstance): Mutator {
  return <T>(description: RequestDescription, options?: RequestOptions) => {
    const controller = new AbortController();
    const callerSignal = options?.signal ?? description.signal;
    if (callerSignal?.aborted) controller.abort(callerSignal.reason);
    else callerSignal?.addEventListener('abort', () => controller.abort(callerSignal.reason), { once: true });
    const headers =
      description.headers || options?.headers ? { ...description.headers, ...options?.headers } : undefined;
    const promise = instance
      .request<T>({ ...description, ...options, ...(headers ? { headers } : {}), signal: controller.signal })
      .then((response) => response.data);
    return Object.assign(promise, { cancel: () => controller.abort() });
  };
}

export const apiMutator = mutatorFor(coreInstance);
export const chatApiMutator = mutatorFor(chatInstance);
export const notificationApiMutator = mutatorFor(notificationInstance);

// Paths under /v1/chat/ belong to the chat API, /v1/notifications/ to the notification API,
// everything else to the core API.
export function mutatorForPath(path: string): Mutator {
  if (path.startsWith('/v1/chat/')) return chatApiMutator;
  if (path.startsWith('/v1/notifications/')) return notificationApiMutator;
  return apiMutator;
}
