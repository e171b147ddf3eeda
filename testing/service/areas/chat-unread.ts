// The chat service's unread summary: what a person has not read, over all conversations. Tests
// set the counts; the summary answers them for the bearer's person.
import { chatUnreadSummarySchema } from '../../../web/app/contracts/notifications/summaries';
import { json } from '../replies.ts';
import type { ServiceArea } from '../routing.ts';

export interface UnreadCounts {
  unreadMessages: number;
  unreadConversations: number;
}

export class ChatUnreadBook {
  readonly #counts = new Map<string, UnreadCounts>();

  set(personId: string, counts: UnreadCounts): void {
    this.#counts.set(personId, { ...counts });
  }

  of(personId: string): UnreadCounts {
    return { ...(this.#counts.get(personId) ?? { unreadMessages: 0, unreadConversations: 0 }) };
  }
}

export const chatUnreadArea: ServiceArea = {
  name: 'chat-unread',
  routes: {
    'GET /v1/chat/conversations/unread-summary': ({ request, state }) => {
      const session = state.sessions.authenticate(request.headers.authorization);
      return json(chatUnreadSummarySchema.parse(state.chatUnread.of(session.userId)));
    },
  },
};
