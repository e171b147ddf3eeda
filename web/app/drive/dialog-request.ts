// How the drive sidebar asks the file manager page to open its upload or new-folder dialog.
import { atom } from 'jotai';

export type DriveDialogRequest = 'upload' | 'new-folder' | null;

export const driveDialogRequestAtom = atom<DriveDialogRequest>(null);
