// The page-wide requests around notes, kept apart so the panel can watch them without loading
// the notes' code.
import { atom } from 'jotai';

export const noteFocusRequestAtom = atom<{ noteId: string; at: number } | null>(null);
export const shareDockNoteAtom = atom<string | null>(null);
