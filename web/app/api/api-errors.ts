// Reading a failed request: its problem record, code and status, whether trying again later may
// help, and the Persian text to show. None of these throw.
import { isAxiosError, isCancel } from 'axios';
import {
  ERROR_CODE_MESSAGES,
  NETWORK_ERROR_MESSAGE,
  UNEXPECTED_ERROR_MESSAGE,
} from '../contracts/messages';
import { problemDetailsSchema, type ErrorCode, type ProblemDetails } from '../contracts/problem-details';
import { UnreadableAnswerError } from './unreadable-answer';

export function apiErrorProblem(error: unknown): ProblemDetails | null {
  if (!isAxiosError(error)) return null;
  const body: unknown = error.response?.data;
  // A proxy's HTML error page is text, not a problem record.
  if (typeof body !== 'object' || body === null) return null;
  const parsed = problemDetailsSchema.safeParse(body);
  return parsed.success ? parsed.data : null;
}

export function apiErrorCode(error: unknown): ErrorCode | null {
  return apiErrorProblem(error)?.code ?? null;
}

// 0 when nothing answered: a network failure, a time-out, a cancellation, or no request at all.
export function apiErrorStatus(error: unknown): number {
  if (isAxiosError(error) && error.response) return error.response.status;
  return 0;
}

export function isCancelledRequest(error: unknown): boolean {
  return isCancel(error) || (error instanceof DOMException && error.name === 'AbortError');
}

// The request's own time limit ran out before an answer came.
export function isTimeoutError(error: unknown): boolean {
  return isAxiosError(error) && !error.response && (error.code === 'ECONNABORTED' || error.code === 'ETIMEDOUT');
}

// Every 4xx answer, 429 included, is final.
export function isRetryableApiError(error: unknown): boolean {
  if (isCancelledRequest(error)) return false;
  const status = apiErrorStatus(error);
  return status === 0 || status >= 500;
}

// The service's own detail and title texts are never shown. An answer that came but cannot be
// read (cut off, a portal's page, another shape, far too large) is no lost connection: something
// answered, so it reads as the unexpected failure an unreadable error page does.
export function apiErrorMessage(error: unknown): string {
  const code = apiErrorCode(error);
  if (code !== null) return ERROR_CODE_MESSAGES[code];
  if (error instanceof UnreadableAnswerError) return UNEXPECTED_ERROR_MESSAGE;
  if (apiErrorStatus(error) === 0) return NETWORK_ERROR_MESSAGE;
  return UNEXPECTED_ERROR_MESSAGE;
}
