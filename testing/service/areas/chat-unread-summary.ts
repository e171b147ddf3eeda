// The chat area's unread summary, which notification clients reconcile after reconnecting. The
// service keeps no conversations yet, so a person has no unread messages anywhere.
import { chatUnreadSummarySchema } from '../../../web/app/contracts/notifications/summaries';
import { json } from '../replies.ts';
import type { ServiceArea } from '../routing.ts';

export const chatUnreadSummaryArea: ServiceArea = {
  name: 'chat-unread-summary',
  routes: {
    'GET /v1/chat/conversations/unread-summary': ({ request, state }) => {
      state.sessions.authenticate(request.headers.authorization);
      return json(chatUnreadSummarySchema.parse({ unreadMessages: 0, unreadConversations: 0 }));
    },
  },
};
