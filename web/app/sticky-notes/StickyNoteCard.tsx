// One note on the board: dragged by its header, resized from the bottom-right corner or the
// top edge, brought to the front on a press, with its header buttons and its editor.
import { IconDots, IconExternalLink, IconList, IconRefresh, IconSend, IconTextSize, IconX } from '@tabler/icons-react';
import { useAtomValue } from 'jotai';
import { useTheme } from 'next-themes';
import { useCallback, useEffect, useRef, useState, type MouseEvent as ReactMouseEvent, type RefObject } from 'react';
import { ContextMenu, ContextMenuContent, ContextMenuTrigger } from '../kit/context-menu';
import { Popover, PopoverContent, PopoverTrigger } from '../kit/popover';
import type { StickyNote } from './contracts';
import { clampPosition, resizeFromCorner, resizeFromTop, withMinimumSize, type BoardSize } from './geometry';
import { stickyNoteMessages as text } from './messages';
import { isEmptyNote, isTodoBody, textToTodo, todoToHtml, unwrapBody } from './note-text';
import { NoteMenuItems, swatchLabel } from './NoteMenu';
import { schedulePatch } from './notes-store';
import { noteFocusRequestAtom } from './share-request';
import { colorBaseName, resolveNoteColors, STICKY_NOTE_PALETTE } from './palette';
import { RichNoteEditor, type NoteEditorHandle } from './RichNoteEditor';
import { TodoEditor } from './TodoEditor';
import { isLinked, useNoteActions } from './use-note-actions';

const RESIZE_SETTLE_MS = 200;
const boardSizeOf = (board: RefObject<HTMLElement | null>): BoardSize => ({ width: board.current?.clientWidth ?? 0, height: board.current?.clientHeight ?? 0 });

interface CardProps {
  note: StickyNote;
  board: RefObject<HTMLDivElement | null>;
  front: boolean;
  onFront(): void;
  onRename(): void;
  onDelete(): void;
}

function trackPointer(start: ReactMouseEvent, move: (dx: number, dy: number) => void, end: () => void) {
  const origin = { x: start.clientX, y: start.clientY };
  const onMove = (event: MouseEvent) => move(event.clientX - origin.x, event.clientY - origin.y);
  const onUp = () => {
    window.removeEventListener('mousemove', onMove);
    window.removeEventListener('mouseup', onUp);
    end();
  };
  window.addEventListener('mousemove', onMove);
  window.addEventListener('mouseup', onUp);
}

export function StickyNoteCard({ note, board, front, onFront, onRename, onDelete }: CardProps) {
  const { resolvedTheme } = useTheme();
  const colors = resolveNoteColors(note.colors, resolvedTheme === 'dark');
  const actions = useNoteActions();
  const [position, setPosition] = useState(note.position);
  const [size, setSize] = useState(() => withMinimumSize(note.size));
  const [mode, setMode] = useState<'todo' | 'text'>(() => (isTodoBody(note.body) ? 'todo' : 'text'));
  const [moreOpen, setMoreOpen] = useState(false);
  const editor = useRef<NoteEditorHandle | null>(null);
  const card = useRef<HTMLDivElement | null>(null);
  const focusRequest = useAtomValue(noteFocusRequestAtom);
  const live = useRef({ position, size });
  live.current = { position, size };

  useEffect(() => {
    onFront();
    const clamped = clampPosition(note.position, size, boardSizeOf(board));
    if (clamped.x !== note.position.x || clamped.y !== note.position.y) {
      setPosition(clamped);
      schedulePatch(note.id, { position: clamped });
    }
    // Only when the card appears: later moves are the person's own.
  }, []);

  // Only a new request brings the card forward; the board hands in a new `onFront` every render.
  const latestOnFront = useRef(onFront);
  latestOnFront.current = onFront;
  useEffect(() => {
    if (focusRequest?.noteId === note.id) latestOnFront.current();
  }, [focusRequest, note.id]);

  useEffect(() => {
    let timer: number | undefined;
    const onResize = () => {
      window.clearTimeout(timer);
      timer = window.setTimeout(() => {
        const element = card.current;
        if (!element) return;
        const clamped = clampPosition({ x: element.offsetLeft, y: element.offsetTop }, live.current.size, boardSizeOf(board));
        setPosition(clamped);
        schedulePatch(note.id, { position: clamped });
      }, RESIZE_SETTLE_MS);
    };
    window.addEventListener('resize', onResize);
    return () => {
      window.removeEventListener('resize', onResize);
      window.clearTimeout(timer);
    };
  }, [board, note.id]);

  const startDrag = (event: ReactMouseEvent) => {
    if ((event.target as Element).closest('button, input, a, [role="button"]')) return;
    event.preventDefault();
    const start = live.current.position;
    trackPointer(
      event,
      (dx, dy) => setPosition(clampPosition({ x: start.x + dx, y: start.y + dy }, live.current.size, boardSizeOf(board))),
      () => {
        const clamped = clampPosition(live.current.position, live.current.size, boardSizeOf(board));
        setPosition(clamped);
        schedulePatch(note.id, { position: clamped });
      },
    );
  };

  const startCornerResize = (event: ReactMouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    const start = live.current.size;
    trackPointer(
      event,
      (dx, dy) => setSize(resizeFromCorner(start, live.current.position, { dx, dy }, boardSizeOf(board))),
      () => schedulePatch(note.id, { size: live.current.size }),
    );
  };

  const startTopResize = (event: ReactMouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    const start = { top: live.current.position.y, height: live.current.size.height };
    trackPointer(
      event,
      (_dx, dy) => {
        const next = resizeFromTop(start, dy, boardSizeOf(board));
        setPosition((current) => ({ ...current, y: next.top }));
        setSize((current) => ({ ...current, height: next.height }));
      },
      () => schedulePatch(note.id, { size: live.current.size, position: live.current.position }),
    );
  };

  const switchMode = () => {
    if (mode === 'text') {
      schedulePatch(note.id, { body: textToTodo(note.body) });
      setMode('todo');
    } else {
      schedulePatch(note.id, { body: todoToHtml(note.body) });
      setMode('text');
    }
  };

  const onBody = useCallback((body: string) => schedulePatch(note.id, { body }), [note.id]);
  const empty = isEmptyNote(note);
  const headerButton = 'rounded p-1 hover:bg-black/10';

  return (
    <ContextMenu>
      <ContextMenuTrigger asChild>
        <div
          ref={card}
          data-testid="sticky-note-card"
          data-note-id={note.id}
          className="absolute flex flex-col overflow-hidden rounded-lg shadow-md"
          style={{ left: position.x, top: position.y, width: size.width, height: size.height, zIndex: front ? 10 : 9, background: colors.colorBody, color: colors.colorText }}
          onMouseDown={onFront}
          dir="rtl"
        >
          <div role="presentation" aria-label={text.resizeTop} title={text.resizeTop} className="absolute inset-x-0 top-0 h-1 cursor-ns-resize" onMouseDown={startTopResize} />
          <div className="flex cursor-move items-center gap-1 px-2 py-1" style={{ background: colors.colorHeader }} onMouseDown={startDrag}>
            <button type="button" className={headerButton} aria-label={text.hideNote} title={text.hideNote} onClick={() => actions.setActive(note, false)}>
              <IconX className="size-4" />
            </button>
            <span className="flex-1" />
            {isLinked(note) ? (
              <>
                <button type="button" className={headerButton} aria-label={text.jumpToMessage} title={text.jumpToMessage} onClick={() => actions.jump(note)}>
                  <IconExternalLink className="size-4" />
                </button>
                {!empty && (
                  <button type="button" className={headerButton} aria-label={text.refreshChatCopy} title={text.refreshChatCopy} onClick={() => void actions.refreshChatCopy(note)}>
                    <IconRefresh className="size-4" />
                  </button>
                )}
              </>
            ) : (
              !empty && (
                <button type="button" className={headerButton} aria-label={text.sendToChat} title={text.sendToChat} onClick={() => actions.sendToChat(note)}>
                  <IconSend className="size-4" />
                </button>
              )
            )}
            <button type="button" className={headerButton} aria-label={mode === 'text' ? text.toTodo : text.toText} title={mode === 'text' ? text.toTodo : text.toText} onClick={switchMode}>
              {mode === 'text' ? <IconList className="size-4" /> : <IconTextSize className="size-4" />}
            </button>
            <Popover open={moreOpen} onOpenChange={setMoreOpen}>
              <PopoverTrigger asChild>
                <button type="button" className={headerButton} aria-label={text.more} title={text.more}>
                  <IconDots className="size-4" />
                </button>
              </PopoverTrigger>
              <PopoverContent className="w-56" dir="rtl">
                <div className="flex flex-wrap gap-2">
                  {STICKY_NOTE_PALETTE.map((swatch) => (
                    <button
                      key={swatch.id}
                      type="button"
                      aria-label={swatchLabel(swatch.id)}
                      aria-pressed={colorBaseName(swatch.id) === colorBaseName(note.colors.id)}
                      className="size-6 rounded-full border"
                      style={{ background: swatch.colorHeader }}
                      onClick={() => actions.setColors(note, swatch)}
                    />
                  ))}
                </div>
                <button type="button" className="mt-3 text-sm text-destructive" onClick={() => (setMoreOpen(false), onDelete())}>
                  {text.deleteNote}
                </button>
              </PopoverContent>
            </Popover>
          </div>
          <div
            className="min-h-0 flex-1 overflow-auto px-3 py-2"
            onMouseDown={(event) => {
              if (!(event.target as Element).closest('.ProseMirror, button, input, [data-resize]')) editor.current?.focus();
            }}
          >
            {mode === 'todo' ? (
              <TodoEditor ref={editor} body={unwrapBody(note.body)} color={colors.colorText} onChange={onBody} />
            ) : (
              <RichNoteEditor ref={editor} html={unwrapBody(note.body)} color={colors.colorText} onChange={onBody} />
            )}
          </div>
          <div
            data-resize
            role="presentation"
            aria-label={text.resize}
            title={text.resize}
            className="absolute bottom-0 right-0 size-3 cursor-nwse-resize"
            onMouseDown={startCornerResize}
          />
        </div>
      </ContextMenuTrigger>
      <ContextMenuContent>
        <NoteMenuItems note={note} onRename={onRename} onDelete={onDelete} />
      </ContextMenuContent>
    </ContextMenu>
  );
}
