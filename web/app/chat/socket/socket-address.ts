// Where the chat socket connects: the origin of the configured socket address and the fixed path.
export const CHAT_SOCKET_PATH = '/v1/chat/ws';

export function chatSocketAddress(chatWsUrl: string): string {
  try {
    const url = new URL(chatWsUrl);
    return `${url.protocol}//${url.host}${CHAT_SOCKET_PATH}`;
  } catch {
    return `${chatWsUrl.replace(/\/+$/, '')}${CHAT_SOCKET_PATH}`;
  }
}
