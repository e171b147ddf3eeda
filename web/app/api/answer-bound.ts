// No answer the screens read is anywhere near this size: one that grows past it is a fault on the
// way (a proxy's endless page, a runaway list) and is cut off while it arrives, instead of being
// held and parsed for seconds behind a spinner. Downloads of files (blob or binary answers) are
// not bounded here.
import type { AxiosInstance, AxiosProgressEvent, InternalAxiosRequestConfig } from 'axios';
import { isCancel } from 'axios';
import { UnreadableAnswerError } from './unreadable-answer';

export const MAX_ANSWER_BYTES = 8 * 1024 * 1024;

const READ_AS_TEXT = new Set([undefined, '', 'json', 'text']);

function linkedController(outer: AbortSignal | undefined): AbortController {
  const controller = new AbortController();
  if (outer?.aborted) controller.abort(outer.reason);
  else outer?.addEventListener('abort', () => controller.abort(outer.reason), { once: true });
  return controller;
}

export function boundAnswers(instance: AxiosInstance, limit = MAX_ANSWER_BYTES): void {
  const cutOff = new WeakSet<object>();
  instance.interceptors.request.use((request: InternalAxiosRequestConfig) => {
    if (!READ_AS_TEXT.has(request.responseType)) return request;
    const controller = linkedController(request.signal as AbortSignal | undefined);
    const own = request.onDownloadProgress;
    request.signal = controller.signal;
    request.onDownloadProgress = (event: AxiosProgressEvent) => {
      if (!controller.signal.aborted && (event.loaded > limit || (event.total ?? 0) > limit)) {
        cutOff.add(request);
        controller.abort();
      }
      own?.(event);
    };
    return request;
  });
  instance.interceptors.response.use(undefined, (error: unknown) => {
    const request = isCancel(error) ? (error as { config?: InternalAxiosRequestConfig }).config : undefined;
    if (request && cutOff.has(request)) throw new UnreadableAnswerError(request.url ?? '');
    throw error;
  });
}
