// Forwarding from the dialog: the note first, delivered through the outbox like every message,
// then the forwarded messages target after target.
import { useQueryClient } from '@tanstack/react-query';
import { useStore } from 'jotai';
import { useCallback, useRef } from 'react';
import { outbox } from '../../outbox/outbox';
import { plainTextToMessageHtml } from '../composer/message-html';
import { forwardMessages, type ForwardOutcome } from '../mutations';
import { sendMessage, type ChatWriteContext } from '../outbox-writes';

export class NoteNotDeliveredError extends Error {}

export interface ForwardRequest {
  sourceIds: string[];
  targetIds: string[];
  note: string;
  userId: string;
}

// Notes already queued for a target are not queued again when the person tries once more.
export function useForwardWithNote() {
  const client = useQueryClient();
  const store = useStore();
  const queuedNotes = useRef(new Map<string, string>());
  return useCallback(
    async ({ sourceIds, targetIds, note, userId }: ForwardRequest): Promise<ForwardOutcome> => {
      const text = note.trim();
      if (text) {
        const context: ChatWriteContext = { client, store, outbox, isOnline: () => globalThis.navigator?.onLine !== false };
        const content = plainTextToMessageHtml(text);
        await Promise.all(
          targetIds
            .filter((targetId) => !queuedNotes.current.has(`${targetId}\n${content}`))
            .map(async (targetId) => {
              const message = await sendMessage(context, { conversationId: targetId, senderId: userId, content });
              queuedNotes.current.set(`${targetId}\n${content}`, message.id);
            }),
        );
        await outbox.runReplayAsLeader(userId);
        for (const targetId of targetIds) {
          const noteId = queuedNotes.current.get(`${targetId}\n${content}`);
          if (noteId && (await outbox.opsForEntity(userId, noteId)).length > 0) throw new NoteNotDeliveredError('the note is still queued');
        }
      }
      return forwardMessages(client, sourceIds, targetIds);
    },
    [client, store],
  );
}
