// Rows reordered by dragging their handle: pointer, touch or keyboard, vertical only, closest
// centre. While a reorder is sent the new order is shown and further drags are ignored.
import { closestCenter, DndContext, KeyboardSensor, PointerSensor, TouchSensor, useSensor, useSensors, type DragEndEvent, type Modifier } from '@dnd-kit/core';
import { SortableContext, sortableKeyboardCoordinates, useSortable, verticalListSortingStrategy } from '@dnd-kit/sortable';
import { CSS } from '@dnd-kit/utilities';
import { useQueryClient, type QueryKey } from '@tanstack/react-query';
import { GripVertical } from 'lucide-react';
import { useState, type ComponentProps, type ReactNode } from 'react';
import { apiErrorMessage } from '../../api/api-errors';
import { DataTable } from '../../kit/data-table/data-table';
import { toast } from '../../kit/toast/toaster';
import { reorderedList, type Ordered } from '../reorder';
import { highlightsMessages as text } from '../messages';

export function useReorder<T extends Ordered>({
  sorted,
  send,
  listKey,
  doneText,
}: {
  sorted: T[];
  send: (update: { id: string; sortOrder: number }) => Promise<unknown>;
  listKey: QueryKey;
  doneText: string;
}) {
  const client = useQueryClient();
  const [pending, setPending] = useState<T[] | null>(null);
  const reorder = async (activeId: string, overId: string | null) => {
    if (pending) return;
    const next = reorderedList(sorted, activeId, overId);
    if (!next) return;
    setPending(next.items);
    try {
      await Promise.all(next.updates.map(send));
      toast.success(doneText);
    } catch (error) {
      toast.error(apiErrorMessage(error));
    } finally {
      await client.invalidateQueries({ queryKey: listKey });
      setPending(null);
    }
  };
  return { items: pending ?? sorted, busy: pending !== null, reorder };
}

const verticalOnly: Modifier = ({ transform }) => ({ ...transform, x: 0 });

export function SortableTable({ ids, onMove, children }: { ids: string[]; onMove(activeId: string, overId: string | null): void; children: ReactNode }) {
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 4 } }),
    useSensor(TouchSensor, { activationConstraint: { delay: 150, tolerance: 5 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const onDragEnd = ({ active, over }: DragEndEvent) => onMove(String(active.id), over ? String(over.id) : null);
  return (
    <DndContext sensors={sensors} collisionDetection={closestCenter} modifiers={[verticalOnly]} onDragEnd={onDragEnd}>
      <SortableContext items={ids} strategy={verticalListSortingStrategy}>
        {children}
      </SortableContext>
    </DndContext>
  );
}

export function SortableRow({ id, disabled, handle, children, ...props }: ComponentProps<typeof DataTable.Row> & { id: string; disabled: boolean; handle: (grip: ReactNode) => ReactNode }) {
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } = useSortable({ id, disabled });
  const grip = (
    <button
      type="button"
      ref={setActivatorNodeRef}
      aria-label={text.dragHandle}
      className="cursor-grab touch-none rounded p-1 text-muted-foreground hover:bg-accent disabled:cursor-default"
      disabled={disabled}
      onClick={(event) => event.stopPropagation()}
      {...attributes}
      {...listeners}
    >
      <GripVertical className="size-4" aria-hidden="true" />
    </button>
  );
  return (
    <DataTable.Row
      ref={setNodeRef}
      data-row-id={id}
      style={{ transform: CSS.Translate.toString(transform), transition, opacity: isDragging ? 0.6 : undefined }}
      {...props}
    >
      {handle(grip)}
      {children}
    </DataTable.Row>
  );
}
