// The kit's picture upload: checked against the destination's policy (the mail attachment store
// takes only some image types), then sent as the multipart field `file` with its progress. The
// picture is inserted as a reference to the stored file, since its address expires.
import { apiErrorMessage } from '../api/api-errors';
import { isMailAttachmentMediaType, MAIL_ATTACHMENT_MAX_BYTES } from '../contracts/attachments';
import { uploadMailAttachment } from './editor-endpoints';
import { editorMessages as text } from './messages';
import { pictureReference } from './stored-pictures';

export type UploadFunction = (file: File, onProgress: (percent: number) => void, signal: AbortSignal) => Promise<string>;

// A refusal the person must read (the destination will not take the file), beside the kit's own
// refusals, which are only logged.
export class PolicyRefusal extends Error {}

export const uploadImage: UploadFunction = async (file, onProgress, signal) => {
  if (!file) throw new Error('No file provided');
  if (!file.type.startsWith('image/')) throw new Error('File must be an image');
  if (!isMailAttachmentMediaType(file.type) || file.size > MAIL_ATTACHMENT_MAX_BYTES) {
    throw new PolicyRefusal(text.imageTypeRefused(file.name));
  }
  let answer;
  try {
    answer = await uploadMailAttachment.request(
      { file },
      {
        onUploadProgress: (event) => {
          if (event.total) onProgress(Math.round((event.loaded / event.total) * 100));
        },
      },
      signal,
    );
  } catch (error) {
    throw new Error(apiErrorMessage(error));
  }
  if (!answer.url) throw new Error('Upload failed: No URL returned');
  return pictureReference(answer.id);
};
