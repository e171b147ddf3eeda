// What both ends of the chat WebSocket (/v1/chat/ws) agree on besides its frames.

export const CHAT_SOCKET_LIMITS = {
  maxPayloadBytes: 16 * 1024,
  maxFramesPerSecond: 20,
  maxSocketsPerUser: 8,
  heartbeatIntervalMs: 30_000,
  presenceExpiryMs: 75_000,
} as const;

export const CHAT_SOCKET_PROTOCOL = 'qiro.chat.v1';
export const SOCKET_TOKEN_PROTOCOL_PREFIX = 'qiro.token.';

// Browsers cannot set headers on a WebSocket, so the token rides in the subprotocol list.
export function chatSocketProtocols(accessToken: string): [string, string] {
  return [CHAT_SOCKET_PROTOCOL, `${SOCKET_TOKEN_PROTOCOL_PREFIX}${accessToken}`];
}
