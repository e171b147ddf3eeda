// The error a sign-in form shows for a failed sign-in.
import { isAxiosError } from 'axios';
import { apiErrorCode, apiErrorMessage, isTimeoutError } from '../api/api-errors';
import { UnreadableAnswerError } from '../api/unreadable-answer';
import { TIMEOUT_ERROR_MESSAGE } from '../contracts/messages';

// A failed sign-in request; `cause` is the HTTP client's error.
export class SignInError extends Error {
  override name = 'SignInError';
}

// The Persian text of a failed request of the sign-in road: the time-out text when its time
// limit ran out, else the error's text (the network text when nothing answered at all).
export function signInFailureText(error: unknown): string {
  return isTimeoutError(error) ? TIMEOUT_ERROR_MESSAGE : apiErrorMessage(error);
}

// The client's own errors pass unchanged. A refusal of the credentials carries the operation's
// own text; every other answer, an answer that cannot be read and a request that got no answer
// at all carry the text of signInFailureText.
export function mapSignInError(error: unknown, wrongCredentialsText: string): unknown {
  if (!isAxiosError(error) && !(error instanceof UnreadableAnswerError)) return error;
  const text = isAxiosError(error) && error.response && apiErrorCode(error) === 'UNAUTHENTICATED' ? wrongCredentialsText : signInFailureText(error);
  return new SignInError(text, { cause: error });
}
