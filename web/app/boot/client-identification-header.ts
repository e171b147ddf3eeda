import type { InternalAxiosRequestConfig } from 'axios';
import { CLIENT_IDENTIFICATION_HEADER, clientIdentification } from '../runtime/client-identification';

// Only the desktop client identifies itself; a browser's requests are left as they are.
export function addClientIdentificationHeader<T extends InternalAxiosRequestConfig>(request: T): T {
  const identification = clientIdentification();
  if (identification) request.headers.set(CLIENT_IDENTIFICATION_HEADER, identification);
  return request;
}
