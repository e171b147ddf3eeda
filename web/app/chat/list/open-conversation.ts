// The conversation in the address. The side panel sits above the chat route, so it reads the
// address itself rather than the route's parameters.
import { useMatch } from 'react-router';

export function useOpenConversationId(): string | undefined {
  return useMatch('/panel/chat/:conversationId')?.params.conversationId;
}
