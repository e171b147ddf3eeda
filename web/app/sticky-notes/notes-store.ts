// The notes as the board sees them: the service's notes with the pending patches laid over
// them, the cache writes after a service answer, and the page-wide requests (focus, share).
import { useQuery, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useMemo, useSyncExternalStore } from 'react';
import type { StickyNote, StickyNotePatch } from './contracts';
import { listStickyNotes, STICKY_NOTES_ALL_KEY, STICKY_NOTES_KEY, updateStickyNote } from './endpoints';
import { applyPatches, stickyNotePatches } from './patch-store';
import { loggableError } from '../api/loggable-error';

const PAGE_SIZE = 100;
const PAGE_LIMIT = 20;

export async function loadAllStickyNotes(signal?: AbortSignal): Promise<StickyNote[]> {
  const notes: StickyNote[] = [];
  for (let page = 1; page <= PAGE_LIMIT; page += 1) {
    const answer = await listStickyNotes.request({ page, limit: PAGE_SIZE }, undefined, signal);
    notes.push(...answer.items);
    if (answer.items.length === 0 || notes.length >= answer.pageInfo.total) break;
  }
  return notes;
}

export function useStickyNotes() {
  const query = useQuery({ queryKey: STICKY_NOTES_ALL_KEY, queryFn: ({ signal }) => loadAllStickyNotes(signal) });
  const patches = useSyncExternalStore(stickyNotePatches.subscribe, stickyNotePatches.snapshot);
  const notes = useMemo(() => applyPatches(query.data ?? [], patches), [query.data, patches]);
  return { ...query, notes, hasPending: patches.size > 0 };
}

export function putNoteInCache(client: QueryClient, note: StickyNote): void {
  client.setQueryData<StickyNote[]>(STICKY_NOTES_ALL_KEY, (notes) => notes?.map((item) => (item.id === note.id ? note : item)));
}

export const refreshStickyNotes = (client: QueryClient) => client.invalidateQueries({ queryKey: STICKY_NOTES_KEY });

export const schedulePatch = (noteId: string, patch: StickyNotePatch) => stickyNotePatches.schedule(noteId, patch);

export function flushStickyNotes(client: QueryClient): Promise<void> {
  return stickyNotePatches.flush(
    (noteId, patch) => updateStickyNote.request(noteId, patch),
    (note) => putNoteInCache(client, note),
  );
}

export function useFlushStickyNotes() {
  const client = useQueryClient();
  return () => flushStickyNotes(client);
}

// Called for every deleted chat message: a note linked to it is linked no more.
export async function clearStickyNoteChatLinks(client: QueryClient, messageId: string): Promise<void> {
  const linked = (client.getQueryData<StickyNote[]>(STICKY_NOTES_ALL_KEY) ?? []).filter((note) => note.chatLinkedMessageId === messageId);
  for (const note of linked) {
    try {
      putNoteInCache(client, await updateStickyNote.request(note.id, { chatLinkedConversationId: null, chatLinkedMessageId: null }));
    } catch (error) {
      console.error('Failed to clear sticky note chat link:', loggableError(error));
    }
  }
}
