// The mail area's pictures live in its attachment store. A reader asks the store for a file's
// address, which it grants for the person's own files, those of the mail they sent or got and
// those of the organisation's templates. Other areas put their pictures in the same store.
import { isMailAttachmentMediaType, MAIL_ATTACHMENT_MAX_BYTES } from '../contracts/attachments';
import type { PictureSource } from '../editor/picture-source';
import { pictureUpload } from '../editor/upload-image';
import { uploadMailAttachment } from './compose/draft-endpoints';
import { readAttachmentAddress } from './mail-endpoints';

export const mailPictureUpload = pictureUpload({
  accepts: (file) => isMailAttachmentMediaType(file.type) && file.size <= MAIL_ATTACHMENT_MAX_BYTES,
  send: (file, onProgress, signal) => uploadMailAttachment(file, { signal, onProgress }),
});

export const mailPictures: PictureSource = {
  key: ['mail'],
  address: (fileId) => readAttachmentAddress.request(fileId).then((answer) => answer.url),
  upload: mailPictureUpload,
};
