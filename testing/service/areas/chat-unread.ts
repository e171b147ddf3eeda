// The chat service's unread summary: what a person has not read, over all conversations, as the
// chat's messages and read positions say.
import { chatUnreadSummarySchema } from '../../../web/app/contracts/notifications/summaries';
import { json } from '../replies.ts';
import type { ServiceArea } from '../routing.ts';

export const chatUnreadArea: ServiceArea = {
  name: 'chat-unread',
  routes: {
    'GET /v1/chat/conversations/unread-summary': ({ request, state }) => {
      const session = state.sessions.authenticate(request.headers.authorization);
      return json(chatUnreadSummarySchema.parse(state.chat.store.unreadSummary(session.userId)));
    },
  },
};
