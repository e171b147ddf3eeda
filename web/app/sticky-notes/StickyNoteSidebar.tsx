// The sticky-note side panel: every note (hidden ones too) with its colour, title, jump and
// visibility buttons, inline renaming and its menu, and the button that adds a note.
import { failedRead, ReadFailed } from '../api/read-failed';
import { IconExternalLink, IconEye, IconEyeOff, IconPlus } from '@tabler/icons-react';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useSetAtom } from 'jotai';
import { useState } from 'react';
import { Button } from '../kit/button';
import { cn } from '../kit/cn';
import { ContextMenu, ContextMenuContent, ContextMenuTrigger } from '../kit/context-menu';
import { useSidebar } from '../kit/sidebar/sidebar-provider';
import { Skeleton } from '../kit/skeleton';
import { AreaSidebarFrame } from '../shell/AreaSidebarFrame';
import { STICKY_NOTE_DEFAULT_SIZE, type StickyNote } from './contracts';
import { createStickyNote } from './endpoints';
import { stickyNoteMessages as text } from './messages';
import { derivedTitle } from './note-text';
import { NoteMenuItems } from './NoteMenu';
import { useNoteDialogs } from './NoteDialogs';
import { refreshStickyNotes, useStickyNotes } from './notes-store';
import { noteFocusRequestAtom } from './share-request';
import { DEFAULT_NOTE_COLORS } from './palette';
import { isLinked, useNoteActions } from './use-note-actions';

const randomUpTo = (limit: number) => Math.floor(Math.random() * (Math.max(0, limit) + 1));

export default function StickyNoteSidebar() {
  const client = useQueryClient();
  const listing = useStickyNotes();
  const { notes, isPending } = listing;
  const failed = failedRead(listing);
  const { setOpenMobile } = useSidebar();
  const { askRename, askDelete, dialogs } = useNoteDialogs();
  const create = useMutation({
    mutationKey: ['createStickyNote'],
    mutationFn: () =>
      createStickyNote.request({
        body: '',
        colors: DEFAULT_NOTE_COLORS,
        size: { ...STICKY_NOTE_DEFAULT_SIZE },
        position: { x: randomUpTo(window.innerWidth - STICKY_NOTE_DEFAULT_SIZE.width), y: randomUpTo(window.innerHeight - STICKY_NOTE_DEFAULT_SIZE.height) },
      }),
    onSuccess: () => refreshStickyNotes(client),
  });

  return (
    <AreaSidebarFrame
      stickyHeader={
        <div className="flex items-center justify-between px-4 py-3">
          <h2 className="font-bold">{text.sidebarTitle}</h2>
          <Button
            size="sm"
            variant="outline"
            loading={create.isPending}
            onClick={() => {
              setOpenMobile(false);
              create.mutate();
            }}
          >
            <IconPlus /> {text.addNote}
          </Button>
        </div>
      }
    >
      {isPending ? (
        <div role="status" className="flex flex-col gap-2 p-3">
          {Array.from({ length: 5 }, (_, index) => (
            <Skeleton key={index} className="h-8 w-full" />
          ))}
        </div>
      ) : failed ? (
        <ReadFailed read={failed} title={text.listFailed} />
      ) : notes.length === 0 ? (
        <p className="px-4 py-6 text-center text-sm text-muted-foreground">{text.noNotes}</p>
      ) : (
        <ul className="flex flex-col gap-1 p-2">
          {notes.map((note) => (
            <NoteRow key={note.id} note={note} onRename={() => askRename(note)} onDelete={() => askDelete(note)} onShown={() => setOpenMobile(false)} />
          ))}
        </ul>
      )}
      {dialogs}
    </AreaSidebarFrame>
  );
}

function NoteRow({ note, onRename, onDelete, onShown }: { note: StickyNote; onRename(): void; onDelete(): void; onShown(): void }) {
  const actions = useNoteActions();
  const requestFocus = useSetAtom(noteFocusRequestAtom);
  const [editing, setEditing] = useState<string | null>(null);
  const title = derivedTitle(note);
  const finish = (save: boolean) => {
    if (save && editing !== null) actions.rename(note, editing);
    setEditing(null);
  };
  return (
    <ContextMenu>
      <ContextMenuTrigger asChild>
        <li
          className="flex items-center gap-2 rounded-md px-2 py-1.5 text-sm hover:bg-muted"
          data-testid="sticky-note-row"
          onClick={() => {
            if (!note.isActive) actions.setActive(note, true);
            requestFocus({ noteId: note.id, at: Date.now() });
          }}
        >
          <span className="size-3 shrink-0 rounded-full border" style={{ background: note.colors.colorHeader }} />
          {editing !== null ? (
            <input
              autoFocus
              aria-label={text.titleField}
              value={editing}
              className="min-w-0 flex-1 rounded border bg-background px-1"
              onChange={(event) => setEditing(event.target.value)}
              onBlur={() => finish(true)}
              onKeyDown={(event) => {
                if (event.key === 'Enter') finish(true);
                if (event.key === 'Escape') finish(false);
              }}
            />
          ) : (
            <span className={cn('min-w-0 flex-1 truncate', (!title || !note.isActive) && 'text-muted-foreground')} onDoubleClick={() => setEditing(note.title ?? '')}>
              {title ?? text.untitled}
            </span>
          )}
          {isLinked(note) && (
            <button type="button" aria-label={text.jumpToMessage} title={text.jumpToMessage} onClick={(event) => (event.stopPropagation(), actions.jump(note))}>
              <IconExternalLink className="size-4" />
            </button>
          )}
          <button
            type="button"
            aria-label={note.isActive ? text.hideNote : text.showNote}
            title={note.isActive ? text.hideNote : text.showNote}
            onClick={(event) => {
              event.stopPropagation();
              actions.setActive(note, !note.isActive);
            }}
          >
            {note.isActive ? <IconEye className="size-4" /> : <IconEyeOff className="size-4" />}
          </button>
        </li>
      </ContextMenuTrigger>
      <ContextMenuContent>
        <NoteMenuItems note={note} onRename={onRename} onDelete={onDelete} onShown={onShown} />
      </ContextMenuContent>
    </ContextMenu>
  );
}
