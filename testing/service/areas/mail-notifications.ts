// A mail tells each of its recipients, a reply to a thread as a reply; the sender hears nothing.
import type { ServiceState } from '../state.ts';
import { notificationEmitter } from './notification-emitter.ts';

export interface SentMail {
  id: string;
  senderId: string;
  subject: string;
  parentId: string | null;
  recipientIds: string[];
}

export function mailSent(state: ServiceState, mail: SentMail): void {
  for (const recipientId of new Set(mail.recipientIds)) {
    if (recipientId === mail.senderId) continue;
    notificationEmitter(state).emit(recipientId, {
      kind: mail.parentId ? 'mail.reply.received' : 'mail.message.received',
      target: { type: 'mail-message', messageId: mail.id },
      senderId: mail.senderId,
      excerpt: mail.subject,
      title: mail.subject,
      topic: `mail:${mail.id}`,
    });
  }
}
