// How a failed delivery is judged and when it is tried again.
import { isAxiosError } from 'axios';
import { apiErrorCode, apiErrorStatus } from '../api/api-errors';

export const MAX_ATTEMPTS = 8;
export const RETRY_BASE_MS = 1_000;
export const RETRY_CAP_MS = 60_000;

// Answers that may pass on a later try: a time-out, too many requests, and an access token that
// expired while its renewal was still on its way (the next try renews it).
const PASSING_REFUSALS = new Set([401, 408, 429]);

// No answer, those and 5xx may pass later; every other 4xx answer will not; anything else may.
export function isPermanentDeliveryError(error: unknown): boolean {
  if (!isAxiosError(error)) return false;
  const status = apiErrorStatus(error);
  return status >= 400 && status < 500 && !PASSING_REFUSALS.has(status);
}

// `attemptsBefore`: failed attempts counted before this failure.
export function retryDelayMs(attemptsBefore: number): number {
  return Math.min(RETRY_BASE_MS * 2 ** attemptsBefore, RETRY_CAP_MS);
}

// Status and code only: an error's own text may carry a request's details.
export function deliveryErrorText(error: unknown): string {
  if (isAxiosError(error)) {
    const status = apiErrorStatus(error);
    if (status === 0) return 'no answer from the service';
    const code = apiErrorCode(error);
    return code ? `HTTP ${status} ${code}` : `HTTP ${status}`;
  }
  return error instanceof Error ? error.message : String(error);
}
