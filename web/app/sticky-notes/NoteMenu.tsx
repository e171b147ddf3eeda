// A note's menu items, shared by the card's context menu and the sidebar row's.
import { ContextMenuItem, ContextMenuSeparator, ContextMenuSub, ContextMenuSubContent, ContextMenuSubTrigger } from '../kit/context-menu';
import type { StickyNote } from './contracts';
import { stickyNoteMessages as text } from './messages';
import { isEmptyNote } from './note-text';
import { colorBaseName, STICKY_NOTE_PALETTE } from './palette';
import { isLinked, useNoteActions } from './use-note-actions';

export interface NoteMenuProps {
  note: StickyNote;
  onRename(): void;
  onDelete(): void;
  onShown?(): void;
}

export const swatchLabel = (id: string) => text.swatchNames[colorBaseName(id)] ?? colorBaseName(id);

export function NoteMenuItems({ note, onRename, onDelete, onShown }: NoteMenuProps) {
  const actions = useNoteActions();
  const empty = isEmptyNote(note);
  return (
    <>
      <ContextMenuSub>
        <ContextMenuSubTrigger>{text.changeColor}</ContextMenuSubTrigger>
        <ContextMenuSubContent>
          {STICKY_NOTE_PALETTE.map((swatch) => (
            <ContextMenuItem key={swatch.id} onSelect={() => actions.setColors(note, swatch)}>
              <span className="size-3 rounded-full border" style={{ background: swatch.colorHeader }} />
              {swatchLabel(swatch.id)}
            </ContextMenuItem>
          ))}
        </ContextMenuSubContent>
      </ContextMenuSub>
      {isLinked(note) ? (
        <>
          <ContextMenuItem onSelect={() => actions.jump(note)}>{text.jumpToMessage}</ContextMenuItem>
          <ContextMenuItem disabled={empty} onSelect={() => void actions.refreshChatCopy(note)}>
            {text.refreshChatCopy}
          </ContextMenuItem>
        </>
      ) : (
        <ContextMenuItem disabled={empty} title={empty ? text.emptyCannotSend : undefined} onSelect={() => actions.sendToChat(note)}>
          {text.sendToChat}
        </ContextMenuItem>
      )}
      <ContextMenuItem onSelect={onRename}>{text.rename}</ContextMenuItem>
      <ContextMenuItem
        onSelect={() => {
          actions.setActive(note, !note.isActive);
          if (!note.isActive) onShown?.();
        }}
      >
        {note.isActive ? text.hide : text.show}
      </ContextMenuItem>
      <ContextMenuSeparator />
      <ContextMenuItem variant="destructive" onSelect={onDelete}>
        {text.delete}
      </ContextMenuItem>
    </>
  );
}
