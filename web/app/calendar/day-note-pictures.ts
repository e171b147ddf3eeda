// Where day notes' pictures come from: they live in the mail attachment store, like every
// editor's, and a note's writer, its only reader, gets their addresses from the day notes.
import { defineEndpoint } from '../api/endpoints';
import type { PictureSource } from '../editor/picture-source';
import { attachmentAddressSchema } from '../mail/mail-contracts';
import { mailPictureUpload } from '../mail/mail-pictures';

const readDayNotePictureAddress = defineEndpoint({
  operation: 'getDayNotePictureUrl',
  method: 'GET',
  path: '/v1/day-notes/pictures/{fileId}/url',
  answer: attachmentAddressSchema,
});

export const dayNotePictures: PictureSource = {
  key: ['day-notes'],
  address: (fileId) => readDayNotePictureAddress.request(fileId).then((answer) => answer.url),
  upload: mailPictureUpload,
};
