// The floating card that sends a note into the open conversation as a card message, then links
// the note to that message.
import { IconX } from '@tabler/icons-react';
import { useQueryClient } from '@tanstack/react-query';
import { useAtom } from 'jotai';
import { useState } from 'react';
import { useMatch } from 'react-router';
import { useSendMessage } from '../chat/mutations';
import { useConversations } from '../chat/queries';
import { Button } from '../kit/button';
import { toast } from '../kit/toast/toaster';
import { useAuth } from '../session/auth-context';
import { buildStickyNoteCard } from './chat-card';
import type { StickyNote } from './contracts';
import { updateStickyNote } from './endpoints';
import { stickyNoteMessages as text } from './messages';
import { derivedTitle } from './note-text';
import { putNoteInCache, useStickyNotes } from './notes-store';
import { shareDockNoteAtom } from './share-request';
import { loggableError } from '../api/loggable-error';

// Shown while a note is being shared and that note exists.
export default function StickyNoteShareDock() {
  const [noteId, setNoteId] = useAtom(shareDockNoteAtom);
  const { notes } = useStickyNotes();
  const note = notes.find((item) => item.id === noteId);
  return note ? <Dock note={note} onClose={() => setNoteId(null)} /> : null;
}

function Dock({ note, onClose }: { note: StickyNote; onClose(): void }) {
  const client = useQueryClient();
  const { user } = useAuth();
  const match = useMatch('/panel/chat/:conversationId');
  const conversationId = match?.params.conversationId ?? null;
  const { conversations } = useConversations();
  const conversation = conversations.find((item) => item.id === conversationId);
  const send = useSendMessage();
  const [sending, setSending] = useState(false);
  const ready = conversationId !== null && user !== null;

  const share = async () => {
    if (!conversationId || !user) return;
    setSending(true);
    try {
      const message = await send.mutateAsync({ conversationId, senderId: user.id, content: buildStickyNoteCard(note) });
      putNoteInCache(client, await updateStickyNote.request(note.id, { chatLinkedConversationId: conversationId, chatLinkedMessageId: message.id }));
      toast.success(text.sent);
      onClose();
    } catch (error) {
      console.error('Sharing a sticky note failed:', loggableError(error));
      toast.error(text.sendFailed);
    } finally {
      setSending(false);
    }
  };

  return (
    <div
      dir="rtl"
      role="dialog"
      aria-label={derivedTitle(note) ?? text.untitled}
      className="fixed bottom-4 left-4 z-50 w-[22rem] max-w-[calc(100vw-2rem)] overflow-hidden rounded-lg border bg-background shadow-lg"
      data-testid="sticky-note-share-dock"
    >
      <div className="flex items-center gap-2 px-3 py-2" style={{ background: note.colors.colorHeader, color: note.colors.colorText }}>
        <span className="flex-1 truncate font-medium">{derivedTitle(note) ?? text.untitled}</span>
        <button type="button" aria-label={text.close} onClick={onClose}>
          <IconX className="size-4" />
        </button>
      </div>
      <div className="flex items-center gap-2 p-3 text-sm">
        <span className="flex-1 text-muted-foreground">{ready ? text.sendTo(conversation?.name ?? text.conversationFallback) : text.openConversationFirst}</span>
        <Button size="sm" disabled={!ready} loading={sending} onClick={() => void share()}>
          {text.send}
        </Button>
      </div>
    </div>
  );
}
