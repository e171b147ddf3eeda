// The mail service's requests (core API).
import { defineEndpoint } from '../api/endpoints';
import {
  attachmentAddressSchema,
  encryptionKeyChangeSchema,
  encryptionKeyRecordSchema,
  mailCountsSchema,
  mailDetailSchema,
  mailListQuerySchema,
  mailPageSchema,
  mailReminderSchema,
  mailStateChangeSchema,
  mailStateSchema,
  messageViewsPageSchema,
  viewsQuerySchema,
} from './mail-contracts';

export const listMailMessages = defineEndpoint({
  operation: 'listMailMessages',
  method: 'GET',
  path: '/v1/mail/messages',
  query: mailListQuerySchema,
  answer: mailPageSchema,
});

export const readMailCounts = defineEndpoint({
  operation: 'getMailCounts',
  method: 'GET',
  path: '/v1/mail/messages/counts',
  answer: mailCountsSchema,
});

export const readMailMessage = defineEndpoint({
  operation: 'getMailMessage',
  method: 'GET',
  path: '/v1/mail/messages/{id}',
  answer: mailDetailSchema,
});

export const trashMailMessage = defineEndpoint({
  operation: 'deleteMailMessage',
  method: 'DELETE',
  path: '/v1/mail/messages/{id}',
});

export const changeMailState = defineEndpoint({
  operation: 'updateMailMessageState',
  method: 'PATCH',
  path: '/v1/mail/messages/{id}/state',
  body: mailStateChangeSchema,
  answer: mailStateSchema,
});

export const listMessageViews = defineEndpoint({
  operation: 'listMailMessageViews',
  method: 'GET',
  path: '/v1/mail/messages/{id}/views',
  query: viewsQuerySchema,
  answer: messageViewsPageSchema,
});

export const setMailReminder = defineEndpoint({
  operation: 'setMailReminder',
  method: 'PUT',
  path: '/v1/mail/messages/{id}/reminder',
  body: mailReminderSchema,
  answer: mailReminderSchema,
});

export const clearMailReminder = defineEndpoint({
  operation: 'clearMailReminder',
  method: 'DELETE',
  path: '/v1/mail/messages/{id}/reminder',
});

export const readAttachmentAddress = defineEndpoint({
  operation: 'getMailAttachmentUrl',
  method: 'GET',
  path: '/v1/mail/attachments/{id}/url',
  answer: attachmentAddressSchema,
});

export const readEncryptionKey = defineEndpoint({
  operation: 'getEncryptionKey',
  method: 'GET',
  path: '/v1/me/encryption-key',
  answer: encryptionKeyRecordSchema,
});

export const setEncryptionKey = defineEndpoint({
  operation: 'setEncryptionKey',
  method: 'PUT',
  path: '/v1/me/encryption-key',
  body: encryptionKeyChangeSchema,
  answer: encryptionKeyRecordSchema,
});

export const deleteEncryptionKey = defineEndpoint({
  operation: 'deleteEncryptionKey',
  method: 'DELETE',
  path: '/v1/me/encryption-key',
});
