// Drop handling for a folder row or tile of the list and the sidebar tree.
import { useQueryClient } from '@tanstack/react-query';
import type { DragEvent } from 'react';
import { apiErrorMessage } from '../api/api-errors';
import { toast } from '../kit/toast/toaster';
import { acceptsWhiteboardDrag, endWhiteboardDrag, markDropTarget, moveWhiteboardItem, readWhiteboardDrop, unmarkDropTarget } from './hierarchy';
import { whiteboardMessages as text } from './messages';

// `broadcast`: the move is announced to the list page (a drop in the sidebar).
export function useFolderDrop(onMoved: (targetId: string | null) => void, options: { broadcast?: boolean } = {}) {
  const client = useQueryClient();
  return (targetId: string | null) => ({
    'data-whiteboard-folder-drop': '',
    onDragOver: (event: DragEvent<HTMLElement>) => {
      if (!acceptsWhiteboardDrag(event)) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = 'move';
      markDropTarget(event.currentTarget);
    },
    onDragLeave: (event: DragEvent<HTMLElement>) => {
      if (!event.currentTarget.contains(event.relatedTarget as Node | null)) unmarkDropTarget(event.currentTarget);
    },
    onDrop: (event: DragEvent<HTMLElement>) => {
      unmarkDropTarget(event.currentTarget);
      const payload = readWhiteboardDrop(event);
      if (!payload) return;
      event.preventDefault();
      endWhiteboardDrag();
      moveWhiteboardItem(client, payload, targetId, options).then(
        (outcome) => {
          if (outcome === 'into-own-branch') toast.error(text.intoOwnBranch);
          if (outcome === 'moved') onMoved(targetId);
        },
        (error: unknown) => toast.error(apiErrorMessage(error)),
      );
    },
  });
}
