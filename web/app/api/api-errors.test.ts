import { AxiosError, AxiosHeaders, CanceledError, type InternalAxiosRequestConfig } from 'axios';
import { describe, expect, it } from 'vitest';
import { ERROR_CODE_MESSAGES, NETWORK_ERROR_MESSAGE, UNEXPECTED_ERROR_MESSAGE } from '../contracts/messages';
import { ERROR_CODES, ERROR_CODE_STATUS } from '../contracts/problem-details';
import { apiErrorCode, apiErrorMessage, apiErrorProblem, apiErrorStatus, isRetryableApiError } from './api-errors';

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
    ['a validation problem', answered(400, problem('VALIDATION_FAILED')), 'VALIDATION_FAILED', ERROR_CODE_MESSAGES.VALIDATION_FAILED, false],
    ['the same body without a title', answered(400, { type: 'x', status: 400, code: 'VALIDATION_FAILED' }), null, UNEXPECTED_ERROR_MESSAGE, false],
    ['a code that is not one of the nineteen', answered(409, problem('WHATEVER', 409)), null, UNEXPECTED_ERROR_MESSAGE, false],
    ['a 502 with an HTML body', answered(502, '<html>Bad gateway</html>'), null, UNEXPECTED_ERROR_MESSAGE, true],
    ['a rate limit', answered(429, problem('RATE_LIMITED', 429)), 'RATE_LIMITED', ERROR_CODE_MESSAGES.RATE_LIMITED, false],
    ['a 503 problem', answered(503, problem('SERVICE_UNAVAILABLE', 503)), 'SERVICE_UNAVAILABLE', ERROR_CODE_MESSAGES.SERVICE_UNAVAILABLE, true],
    ['a network failure', new AxiosError('Network Error', 'ERR_NETWORK', request), null, NETWORK_ERROR_MESSAGE, true],
    ['a time-out', new AxiosError('timeout', 'ECONNABORTED', request), null, NETWORK_ERROR_MESSAGE, true],
    ['a cancelled request', new CanceledError(undefined, undefined, request), null, NETWORK_ERROR_MESSAGE, false],
    ['an aborted fetch', new DOMException('aborted', 'AbortError'), null, NETWORK_ERROR_MESSAGE, false],
    ['a plain error before any request', new Error('boom'), null, NETWORK_ERROR_MESSAGE, true],
    ['a thrown text', 'oops', null, NETWORK_ERROR_MESSAGE, true],
  ])('%s', (_name, error, code, message, retryable) => {
    expect(apiErrorCode(error)).toBe(code);
    expect(apiErrorMessage(error)).toBe(message);
    expect(isRetryableApiError(error)).toBe(retryable);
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

  it('has one status and one Persian text for each of the nineteen codes', () => {
    expect(ERROR_CODES).toHaveLength(19);
    for (const code of ERROR_CODES) {
      expect(ERROR_CODE_STATUS[code]).toBeGreaterThanOrEqual(400);
      expect(ERROR_CODE_MESSAGES[code]).toMatch(/[\u0600-\u06ff]/);
    }
    expect(ERROR_CODE_STATUS.QUOTA_EXCEEDED).toBe(403);
  });
});
