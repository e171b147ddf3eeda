// The error a sign-in form shows for a failed sign-in.
import { isAxiosError } from 'axios';
import { apiErrorCode, apiErrorMessage } from '../api/api-errors';

// A failed sign-in request; `cause` is the HTTP client's error.
export class SignInError extends Error {
  override name = 'SignInError';
}

// The client's own errors pass unchanged. A refusal of the credentials carries the operation's
// own text; every other answer, and a request that got no answer at all, the error code's text
// (the network text when nothing answered).
export function mapSignInError(error: unknown, wrongCredentialsText: string): unknown {
  if (!isAxiosError(error)) return error;
  const text = error.response && apiErrorCode(error) === 'UNAUTHENTICATED' ? wrongCredentialsText : apiErrorMessage(error);
  return new SignInError(text, { cause: error });
}
