// What of a failure may reach the console: its status, code and address. A request's headers
// carry the bearer token and its body may carry passwords or the refresh token, so an HTTP error
// is never logged as the object it is.
import { isAxiosError } from 'axios';
import { apiErrorCode } from './api-errors';

export interface LoggableError {
  name: string;
  message?: string;
  status?: number;
  code?: string;
  method?: string;
  address?: string;
}

// The address without its query and fragment, which may carry codes or tokens.
function addressOf(url: string | undefined, baseURL: string | undefined): string | undefined {
  if (!url) return undefined;
  try {
    const parsed = new URL(url, baseURL || undefined);
    return `${parsed.origin}${parsed.pathname}`;
  } catch {
    return url.split(/[?#]/)[0];
  }
}

export function loggableError(error: unknown): LoggableError {
  if (isAxiosError(error)) {
    const status = error.response?.status;
    const code = apiErrorCode(error) ?? error.code;
    const method = error.config?.method?.toUpperCase();
    const address = addressOf(error.config?.url, error.config?.baseURL);
    return {
      name: 'HttpRequestError',
      ...(status !== undefined ? { status } : {}),
      ...(code ? { code } : {}),
      ...(method ? { method } : {}),
      ...(address ? { address } : {}),
    };
  }
  if (error instanceof Error) {
    const status = (error as { status?: unknown }).status;
    // A validator's message quotes the values it read; its name says enough.
    const message = error.name === 'ZodError' ? undefined : error.message;
    return {
      name: error.name,
      ...(message ? { message } : {}),
      ...(typeof status === 'number' ? { status } : {}),
    };
  }
  // The host's command errors arrive as fixed English sentences.
  if (typeof error === 'string') return { name: 'Error', message: error };
  return { name: typeof error };
}
