// What a handler answers, and the service's problem-details errors.
import { randomUUID } from 'node:crypto';
import { ERROR_CODE_STATUS, type ErrorCode, type ProblemError } from '../../web/app/contracts/problem-details.ts';

export interface Reply {
  status: number;
  body?: unknown;
  contentType?: string;
  headers?: Record<string, string>;
}

const TITLES: Record<ErrorCode, string> = {
  VALIDATION_FAILED: 'Validation failed',
  MALFORMED_REQUEST: 'Malformed request',
  PAYLOAD_TOO_LARGE: 'Payload too large',
  UNPROCESSABLE: 'Unprocessable request',
  UNAUTHENTICATED: 'Authentication required',
  TOKEN_EXPIRED: 'Access token expired',
  SESSION_REVOKED: 'Session revoked',
  FORBIDDEN: 'Forbidden',
  PASSWORD_CHANGE_REQUIRED: 'Password change required',
  NOT_FOUND: 'Not found',
  GONE: 'Gone',
  CONFLICT: 'Conflict',
  VERSION_CONFLICT: 'Version conflict',
  IDEMPOTENCY_MISMATCH: 'Idempotency key reused with other data',
  RATE_LIMITED: 'Too many requests',
  QUOTA_EXCEEDED: 'Quota exceeded',
  INTERNAL_ERROR: 'Internal error',
  SERVICE_UNAVAILABLE: 'Service unavailable',
  NOT_IMPLEMENTED: 'Not implemented',
};

export interface ProblemExtras {
  detail?: string;
  errors?: ProblemError[];
  currentVersion?: number;
  retryAfter?: number;
}

export function problem(code: ErrorCode, extras: ProblemExtras = {}): Reply {
  const status = ERROR_CODE_STATUS[code];
  return {
    status,
    contentType: 'application/problem+json',
    body: { type: 'about:blank', title: TITLES[code], status, code, requestId: randomUUID(), ...extras },
  };
}

// Thrown by a check deep inside a handler (a missing bearer token, a bad body); the dispatcher
// answers it.
export class ProblemReply extends Error {
  readonly reply: Reply;

  constructor(code: ErrorCode, extras: ProblemExtras = {}) {
    super(code);
    this.reply = problem(code, extras);
  }
}

export function json(body: unknown, status = 200): Reply {
  return { status, body };
}

export const noContent: Reply = { status: 204 };
