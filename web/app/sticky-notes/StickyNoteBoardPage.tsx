// The sticky-note board (/panel/sticky-note, also /sticky-note): every shown note as a card.
// Pending edits are sent every 5 s and once more on leaving; a reload with edits pending asks
// for the browser's confirmation first.
import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useRef, useState } from 'react';
import { failedRead, ReadFailed } from '../api/read-failed';
import { PageLoader } from '../kit/page-loader';
import { stickyNoteMessages as text } from './messages';
import { useNoteDialogs } from './NoteDialogs';
import { flushStickyNotes, useStickyNotes } from './notes-store';
import { stickyNotePatches } from './patch-store';
import { StickyNoteCard } from './StickyNoteCard';

const FLUSH_INTERVAL_MS = 5_000;

export default function StickyNoteBoardPage() {
  const client = useQueryClient();
  const listing = useStickyNotes();
  const { notes, isPending } = listing;
  const failed = failedRead(listing);
  const board = useRef<HTMLDivElement | null>(null);
  const [front, setFront] = useState<string | null>(null);
  const { askRename, askDelete, dialogs } = useNoteDialogs();
  const bringToFront = useCallback((id: string) => setFront(id), []);

  useEffect(() => {
    const timer = window.setInterval(() => void flushStickyNotes(client), FLUSH_INTERVAL_MS);
    const beforeUnload = (event: BeforeUnloadEvent) => {
      if (!stickyNotePatches.hasPending) return;
      event.preventDefault();
      event.returnValue = '';
    };
    window.addEventListener('beforeunload', beforeUnload);
    return () => {
      window.clearInterval(timer);
      window.removeEventListener('beforeunload', beforeUnload);
      void flushStickyNotes(client);
    };
  }, [client]);

  if (isPending) return <PageLoader />;
  return (
    <div ref={board} className="relative h-full min-h-0 w-full flex-1 overflow-hidden" data-testid="sticky-note-board">
      {failed && <ReadFailed read={failed} title={text.listFailed} className="m-4 w-auto" />}
      {notes
        .filter((note) => note.isActive)
        .map((note) => (
          <StickyNoteCard
            key={note.id}
            note={note}
            board={board}
            front={front === note.id}
            onFront={() => bringToFront(note.id)}
            onRename={() => askRename(note)}
            onDelete={() => askDelete(note)}
          />
        ))}
      {dialogs}
    </div>
  );
}
