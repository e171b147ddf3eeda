// The upload queue's list and whether it has work, apart from the queue so the rail can read it.
import { atom } from 'jotai';

export type UploadStatus = 'pending' | 'uploading' | 'completed' | 'failed';

export interface UploadItem {
  id: string;
  file: File;
  parentFolderId: string | null;
  status: UploadStatus;
  error?: string;
}

export const uploadItemsAtom = atom<UploadItem[]>([]);
export const uploadsActiveAtom = atom((get) => get(uploadItemsAtom).some((item) => item.status === 'pending' || item.status === 'uploading'));
