// @vitest-environment node
import { AxiosError, AxiosHeaders, CanceledError, type InternalAxiosRequestConfig } from 'axios';
import { describe, expect, it } from 'vitest';
import { ERROR_CODE_MESSAGES, NETWORK_ERROR_MESSAGE, UNEXPECTED_ERROR_MESSAGE } from '../contracts/messages';
import { ERROR_CODES, ERROR_CODE_STATUS } from '../contracts/problem-details';
import { apiErrorCode, apiErrorMessage, apiErrorProblem, apiErrorStatus, isRetryableApiError, isTimeoutError } from './api-errors';
import { UnreadableAnswerError } from './unreadable-answer';

const request = { headers: new AxiosHeaders() } as InternalAxiosRequestConfig;

function answered(status: number, data: unknown): AxiosError {
  return new AxiosError('failed', 'ERR_BAD_RESPONSE', request, {}, {
    status,
    statusText: '',
    headers: {},
    config: request,
    data,
  });
}

function problem(code: string, status = 400, extra: Record<string, unknown> = {}) {
  return { type: 'about:blank', title: 'Problem', status, code, ...extra };
}

describe('reading a failed request', () => {
  it.each([
    ['a validation problem', answered(400, problem('VALIDATION_FAILED')), 400, 'VALIDATION_FAILED', ERROR_CODE_MESSAGES.VALIDATION_FAILED, false],
    ['the same body without a title', answered(400, { type: 'x', status: 400, code: 'VALIDATION_FAILED' }), 400, null, UNEXPECTED_ERROR_MESSAGE, false],
    ['a code that is not one of the nineteen', answered(409, problem('WHATEVER', 409)), 409, null, UNEXPECTED_ERROR_MESSAGE, false],
    ['a 502 with an HTML body', answered(502, '<html>Bad gateway</html>'), 502, null, UNEXPECTED_ERROR_MESSAGE, true],
    ['a rate limit', answered(429, problem('RATE_LIMITED', 429)), 429, 'RATE_LIMITED', ERROR_CODE_MESSAGES.RATE_LIMITED, false],
    ['a 503 problem', answered(503, problem('SERVICE_UNAVAILABLE', 503)), 503, 'SERVICE_UNAVAILABLE', ERROR_CODE_MESSAGES.SERVICE_UNAVAILABLE, true],
    ['a network failure', new AxiosError('Network Error', 'ERR_NETWORK', request), 0, null, NETWORK_ERROR_MESSAGE, true],
    ['a time-out', new AxiosError('timeout', 'ECONNABORTED', request), 0, null, NETWORK_ERROR_MESSAGE, true],
    ['a cancelled request', new CanceledError(undefined, undefined, request), 0, null, NETWORK_ERROR_MESSAGE, false],
    ['an aborted fetch', new DOMException('aborted', 'AbortError'), 0, null, NETWORK_ERROR_MESSAGE, false],
    ['an answer that cannot be read', new UnreadableAnswerError('/v1/me'), 0, null, UNEXPECTED_ERROR_MESSAGE, true],
    ['a plain error before any request', new Error('boom'), 0, null, NETWORK_ERROR_MESSAGE, true],
    ['a thrown text', 'oops', 0, null, NETWORK_ERROR_MESSAGE, true],
  ])('%s', (_name, error, status, code, message, retryable) => {
    expect(apiErrorStatus(error)).toBe(status);
    expect(apiErrorCode(error)).toBe(code);
    expect(apiErrorMessage(error)).toBe(message);
    expect(isRetryableApiError(error)).toBe(retryable);
  });

  it('tells a time-out from other failures without an answer', () => {
    expect(isTimeoutError(new AxiosError('timeout', 'ECONNABORTED', request))).toBe(true);
    expect(isTimeoutError(new AxiosError('timeout', 'ETIMEDOUT', request))).toBe(true);
    expect(isTimeoutError(new AxiosError('Network Error', 'ERR_NETWORK', request))).toBe(false);
    expect(isTimeoutError(answered(504, problem('SERVICE_UNAVAILABLE', 504)))).toBe(false);
  });

  it('keeps the declared members of a problem record and drops the rest', () => {
    const body = problem('VERSION_CONFLICT', 409, {
      currentVersion: 7,
      requestId: 'r-1',
      errors: [{ pointer: '/files/0/name', detail: 'taken', extra: true }],
      unknown: 'dropped',
    });
    expect(apiErrorProblem(answered(409, body))).toEqual({
      type: 'about:blank',
      title: 'Problem',
      status: 409,
      code: 'VERSION_CONFLICT',
      currentVersion: 7,
      requestId: 'r-1',
      errors: [{ pointer: '/files/0/name', detail: 'taken' }],
    });
    expect(apiErrorStatus(answered(409, body))).toBe(409);
    expect(apiErrorStatus(new Error('x'))).toBe(0);
  });

  it('reads every one of the nineteen codes back with its own status and its own Persian text', () => {
    expect(ERROR_CODES).toHaveLength(19);
    for (const code of ERROR_CODES) {
      const status = ERROR_CODE_STATUS[code];
      const error = answered(status, problem(code, status));
      expect([apiErrorStatus(error), apiErrorCode(error), apiErrorMessage(error)]).toEqual([status, code, ERROR_CODE_MESSAGES[code]]);
      expect(ERROR_CODE_MESSAGES[code]).toMatch(/[\u0600-\u06ff]/);
      expect(isRetryableApiError(error)).toBe(status >= 500);
    }
    expect(new Set(ERROR_CODES.map((code) => ERROR_CODE_MESSAGES[code])).size).toBe(19);
    expect(new Set([UNEXPECTED_ERROR_MESSAGE, NETWORK_ERROR_MESSAGE, ...Object.values(ERROR_CODE_MESSAGES)]).size).toBe(21);
    expect([ERROR_CODE_STATUS.VALIDATION_FAILED, ERROR_CODE_STATUS.UNAUTHENTICATED, ERROR_CODE_STATUS.QUOTA_EXCEEDED, ERROR_CODE_STATUS.SERVICE_UNAVAILABLE]).toEqual([400, 401, 403, 503]);
  });
});
