// The kit's picture upload over an area's store: the kit's own checks, the store's policy, then
// the file sent with its progress. The picture is inserted as a reference to the stored file,
// since its address expires.
import { apiErrorMessage } from '../api/api-errors';
import { editorMessages as text } from './messages';
import type { UploadFunction } from './picture-source';
import { pictureReference } from './stored-pictures';

// A refusal the person must read (the destination will not take the file), beside the kit's own
// refusals, which are only logged.
export class PolicyRefusal extends Error {}

export interface PictureStore {
  accepts(file: File): boolean;
  send(file: File, onProgress: (percent: number) => void, signal: AbortSignal): Promise<{ id: string; url: string | null | undefined }>;
}

export function pictureUpload(store: PictureStore): UploadFunction {
  return async (file, onProgress, signal) => {
    if (!file) throw new Error('No file provided');
    if (!file.type.startsWith('image/')) throw new Error('File must be an image');
    if (!store.accepts(file)) throw new PolicyRefusal(text.imageTypeRefused(file.name));
    let answer;
    try {
      answer = await store.send(file, onProgress, signal);
    } catch (error) {
      throw new Error(apiErrorMessage(error));
    }
    if (!answer.url) throw new Error('Upload failed: No URL returned');
    return pictureReference(answer.id);
  };
}
