// The address that opens a conversation at one of its messages.
export const CHAT_MESSAGE_PARAM = 'msg';

export const chatMessagePath = (conversationId: string, messageId: string) =>
  `/panel/chat/${encodeURIComponent(conversationId)}?${CHAT_MESSAGE_PARAM}=${encodeURIComponent(messageId)}`;
