// The two failures of the organisation clients' requests.

export const AUTHENTICATION_REQUIRED_MESSAGE = 'Organization login required';

// The organisation needs a new sign-in.
export class AuthenticationRequiredError extends Error {
  override name = 'AuthenticationRequiredError';

  constructor(message = AUTHENTICATION_REQUIRED_MESSAGE) {
    super(message);
  }
}

// status 0: no HTTP answer arrived.
export class HttpRequestError extends Error {
  override name = 'HttpRequestError';
  readonly status: number;

  constructor(status: number, message: string) {
    super(message);
    this.status = status;
  }
}
