// What a note's menus and buttons do: chat sharing, refreshing and jumping, hiding, colours,
// and the requests to rename or delete that the board and sidebar answer with their dialogs.
import { useQueryClient } from '@tanstack/react-query';
import { useSetAtom } from 'jotai';
import { useLocation, useNavigate } from 'react-router';
import { apiErrorStatus } from '../api/api-errors';
import { useEditMessage } from '../chat/mutations';
import { toast } from '../kit/toast/toaster';
import { buildStickyNoteCard } from './chat-card';
import type { StickyNote, StickyNoteColors } from './contracts';
import { deleteStickyNote, updateStickyNote } from './endpoints';
import { stickyNoteMessages as text } from './messages';
import { isEmptyNote } from './note-text';
import { putNoteInCache, refreshStickyNotes, schedulePatch } from './notes-store';
import { shareDockNoteAtom } from './share-request';
import { stickyNotePatches } from './patch-store';
import { chatMessagePath } from '../chat/page/message-path';
import { loggableError } from '../api/loggable-error';

export const isLinked = (note: StickyNote) => Boolean(note.chatLinkedConversationId && note.chatLinkedMessageId);

export function useNoteActions() {
  const client = useQueryClient();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const setDock = useSetAtom(shareDockNoteAtom);
  const editMessage = useEditMessage();

  return {
    sendToChat(note: StickyNote) {
      if (isEmptyNote(note)) {
        toast.error(text.emptyCannotSend);
        return;
      }
      setDock(note.id);
      if (!pathname.startsWith('/panel/chat')) navigate('/panel/chat');
    },
    async refreshChatCopy(note: StickyNote) {
      if (isEmptyNote(note)) {
        toast.error(text.emptyContent);
        return;
      }
      if (!note.chatLinkedConversationId || !note.chatLinkedMessageId) return;
      try {
        await editMessage.mutateAsync({ conversationId: note.chatLinkedConversationId, messageId: note.chatLinkedMessageId, content: buildStickyNoteCard(note) });
        toast.success(text.chatUpdated);
      } catch (error) {
        console.error('Failed to hand over the chat edit:', loggableError(error));
        // Only the service saying the message is gone unlinks the note.
        if (apiErrorStatus(error) === 404 || apiErrorStatus(error) === 410) {
          putNoteInCache(client, await updateStickyNote.request(note.id, { chatLinkedConversationId: null, chatLinkedMessageId: null }));
          toast.error(text.unlinked);
        } else {
          toast.error(text.chatUpdateFailed);
        }
      }
    },
    jump(note: StickyNote) {
      if (!isLinked(note)) return;
      navigate(chatMessagePath(note.chatLinkedConversationId!, note.chatLinkedMessageId!));
    },
    setActive: (note: StickyNote, isActive: boolean) => schedulePatch(note.id, { isActive }),
    setColors: (note: StickyNote, colors: StickyNoteColors) => schedulePatch(note.id, { colors }),
    rename(note: StickyNote, typed: string) {
      const title = typed.trim();
      if (title !== (note.title ?? '').trim()) schedulePatch(note.id, { title });
    },
    async remove(note: StickyNote) {
      await deleteStickyNote.request(note.id);
      stickyNotePatches.forget(note.id);
      await refreshStickyNotes(client);
    },
  };
}
