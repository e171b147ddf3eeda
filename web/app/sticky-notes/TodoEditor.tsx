// A note's to-do list: progress, reordering by dragging, done toggles, Enter for a new item
// after the current one and Backspace in an empty item to remove it.
import { IconGripVertical, IconPlus, IconSquare, IconSquareCheck } from '@tabler/icons-react';
import { useImperativeHandle, useRef, useState, type Ref } from 'react';
import { cn } from '../kit/cn';
import { stickyNoteMessages as text } from './messages';
import { parseTodoBody, serializeTodo, type TodoItem } from './note-text';
import type { NoteEditorHandle } from './RichNoteEditor';

export function TodoEditor({ body, color, onChange, ref }: { body: string; color: string; onChange(body: string): void; ref?: Ref<NoteEditorHandle> }) {
  const [items, setItems] = useState<TodoItem[]>(() => parseTodoBody(body));
  const [draft, setDraft] = useState('');
  const fields = useRef<(HTMLInputElement | null)[]>([]);
  const newField = useRef<HTMLInputElement | null>(null);
  const dragged = useRef<number | null>(null);
  const focusAt = (index: number) => requestAnimationFrame(() => fields.current[index]?.focus());

  const change = (next: TodoItem[]) => {
    setItems(next);
    onChange(serializeTodo(next));
  };

  useImperativeHandle(ref, () => ({
    focus: () => {
      const empty = items.findIndex((item) => item.text === '');
      if (empty >= 0) fields.current[empty]?.focus();
      else if (items.length > 0) fields.current[items.length - 1]?.focus();
      else newField.current?.focus();
    },
  }));

  const done = items.filter((item) => item.done).length;
  const add = () => {
    const value = draft.trim();
    if (!value) return;
    change([...items, { done: false, text: value }]);
    setDraft('');
    newField.current?.focus();
  };

  return (
    <div className="flex flex-col gap-2" style={{ color }} dir="rtl">
      {items.length > 0 && (
        <div className="flex items-center gap-2 text-xs">
          <div className="h-1.5 flex-1 overflow-hidden rounded-full bg-black/10">
            <div className="h-full" style={{ width: `${(done / items.length) * 100}%`, background: color, opacity: 0.6 }} />
          </div>
          <span className="en-font" dir="ltr" data-testid="todo-progress">{`${done}/${items.length}`}</span>
        </div>
      )}
      <ul className="flex flex-col gap-1">
        {items.map((item, index) => (
          <li
            key={index}
            className="flex items-center gap-1"
            onDragOver={(event) => event.preventDefault()}
            onDrop={() => {
              const from = dragged.current;
              dragged.current = null;
              if (from === null || from === index) return;
              const next = [...items];
              const [moved] = next.splice(from, 1);
              next.splice(index, 0, moved!);
              change(next);
            }}
          >
            <span draggable onDragStart={() => (dragged.current = index)} className="cursor-grab opacity-50">
              <IconGripVertical className="size-4" />
            </span>
            <button
              type="button"
              aria-label={item.done ? text.markOpen : text.markDone}
              onClick={() => change(items.map((other, at) => (at === index ? { ...other, done: !other.done } : other)))}
            >
              {item.done ? <IconSquareCheck className="size-4" /> : <IconSquare className="size-4" />}
            </button>
            <input
              ref={(element) => {
                fields.current[index] = element;
              }}
              value={item.text}
              dir="auto"
              className={cn('min-w-0 flex-1 bg-transparent outline-none', item.done && 'line-through opacity-60')}
              onChange={(event) => change(items.map((other, at) => (at === index ? { ...other, text: event.target.value } : other)))}
              onKeyDown={(event) => {
                if (event.key === 'Enter') {
                  event.preventDefault();
                  change([...items.slice(0, index + 1), { done: false, text: '' }, ...items.slice(index + 1)]);
                  focusAt(index + 1);
                } else if (event.key === 'Backspace' && item.text === '') {
                  event.preventDefault();
                  change(items.filter((_, at) => at !== index));
                  focusAt(Math.max(0, index - 1));
                }
              }}
            />
          </li>
        ))}
      </ul>
      <div className="flex items-center gap-1">
        <input
          ref={newField}
          value={draft}
          placeholder={text.newItem}
          aria-label={text.newItem}
          dir="auto"
          className="min-w-0 flex-1 bg-transparent outline-none placeholder:opacity-60"
          onChange={(event) => setDraft(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter') {
              event.preventDefault();
              add();
            }
          }}
        />
        <button type="button" aria-label={text.addItem} onClick={add}>
          <IconPlus className="size-4" />
        </button>
      </div>
    </div>
  );
}
