// The files the save-to-my-space dialog is asked to save; the dialog opens while it is set.
import { atom } from 'jotai';
import type { SaveableFile } from './file-transfer-service';

export const saveToMySpaceRequestAtom = atom<SaveableFile[] | null>(null);
