// Unread counts the page reconciles after its notification stream reconnects: the notification
// area's alert summary and the chat area's unread summary.
import { z } from 'zod';

const count = z.int().min(0);

export const alertSummarySchema = z.object({ unreadAlerts: count });
export type AlertSummary = z.output<typeof alertSummarySchema>;

export const chatUnreadSummarySchema = z.object({ unreadMessages: count, unreadConversations: count });
export type ChatUnreadSummary = z.output<typeof chatUnreadSummarySchema>;
