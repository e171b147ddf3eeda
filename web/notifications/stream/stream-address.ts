// Where and how a client reaches an organisation's notification stream.

export const NOTIFICATION_STREAM_PATH = '/v1/notifications/ws';
export const NOTIFICATION_STREAM_PROTOCOL = 'qiro.notifications.v1';
export const TOKEN_PROTOCOL_PREFIX = 'qiro.token.';

export class UntrustedApiOriginError extends Error {
  constructor() {
    super('Notification Service requires a trusted HTTP API origin');
    this.name = 'UntrustedApiOriginError';
  }
}

// Only the scheme and host (with port) of the API origin count; its path, query and fragment
// are dropped.
export function notificationStreamUrl(apiOrigin: string, channel: string): string {
  let origin: URL;
  try {
    origin = new URL(apiOrigin);
  } catch {
    throw new UntrustedApiOriginError();
  }
  if (origin.protocol !== 'http:' && origin.protocol !== 'https:') throw new UntrustedApiOriginError();
  const scheme = origin.protocol === 'https:' ? 'wss:' : 'ws:';
  return `${scheme}//${origin.host}${NOTIFICATION_STREAM_PATH}?channel=${channel}`;
}

// Browsers cannot set headers on a WebSocket, so the bearer token rides in a subprotocol.
export function notificationStreamSubprotocols(accessToken: string): [string, string] {
  return [NOTIFICATION_STREAM_PROTOCOL, `${TOKEN_PROTOCOL_PREFIX}${accessToken}`];
}
