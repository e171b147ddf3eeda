// The attachment record again, with an address that has not expired.
import { defineEndpoint } from '../../api/endpoints';
import { chatAttachmentRecordSchema } from '../../contracts/chat';

export const getChatAttachment = defineEndpoint({
  operation: 'getChatAttachment',
  method: 'GET',
  path: '/v1/chat/attachments/{attachmentId}',
  answer: chatAttachmentRecordSchema,
});
