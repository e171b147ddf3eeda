// Where and how a client reaches an organisation's notification stream.
import { isDevelopmentBuild } from '../../app/runtime/build-settings';

export const NOTIFICATION_STREAM_PATH = '/v1/notifications/ws';
export const NOTIFICATION_STREAM_PROTOCOL = 'qiro.notifications.v1';
export const TOKEN_PROTOCOL_PREFIX = 'qiro.token.';

export class UntrustedApiOriginError extends Error {
  constructor() {
    super('Notification Service requires a trusted HTTP API origin');
    this.name = 'UntrustedApiOriginError';
  }
}

const LOOPBACK_HOSTS = new Set(['localhost', '127.0.0.1', '[::1]']);

// The token rides in the socket's handshake, so plain http (a ws: socket) would carry it in the
// clear: only a development build may use it, and only towards this machine.
function isTrustedStreamOrigin(origin: URL, allowLoopbackHttp: boolean): boolean {
  if (origin.protocol === 'https:') return true;
  return origin.protocol === 'http:' && allowLoopbackHttp && LOOPBACK_HOSTS.has(origin.hostname);
}

// Only the scheme and host (with port) of the API origin count; its path, query and fragment
// are dropped.
export function notificationStreamUrl(apiOrigin: string, channel: string, allowLoopbackHttp = isDevelopmentBuild()): string {
  let origin: URL;
  try {
    origin = new URL(apiOrigin);
  } catch {
    throw new UntrustedApiOriginError();
  }
  if (!isTrustedStreamOrigin(origin, allowLoopbackHttp)) throw new UntrustedApiOriginError();
  const scheme = origin.protocol === 'https:' ? 'wss:' : 'ws:';
  return `${scheme}//${origin.host}${NOTIFICATION_STREAM_PATH}?channel=${channel}`;
}

// Browsers cannot set headers on a WebSocket, so the bearer token rides in a subprotocol.
export function notificationStreamSubprotocols(accessToken: string): [string, string] {
  return [NOTIFICATION_STREAM_PROTOCOL, `${TOKEN_PROTOCOL_PREFIX}${accessToken}`];
}
