// The profile page's service requests (core API).
import { defineEndpoint } from '../api/endpoints';
import {
  avatarDeleteQuerySchema,
  avatarUploadRequestSchema,
  avatarUploadTicketSchema,
  integrationSettingsSchema,
} from '../contracts/profile';

export const readIntegrations = defineEndpoint({
  operation: 'getIntegrations',
  method: 'GET',
  path: '/v1/me/integrations',
  answer: integrationSettingsSchema,
});

export const setIntegrations = defineEndpoint({
  operation: 'setIntegrations',
  method: 'PUT',
  path: '/v1/me/integrations',
  body: integrationSettingsSchema,
  answer: integrationSettingsSchema,
});

export const requestUserAvatarTicket = defineEndpoint({
  operation: 'createAvatarUpload',
  method: 'POST',
  path: '/v1/avatars/uploads',
  body: avatarUploadRequestSchema,
  answer: avatarUploadTicketSchema,
});

export const requestGroupAvatarTicket = defineEndpoint({
  operation: 'createGroupAvatarUpload',
  method: 'POST',
  path: '/v1/avatars/groups/{groupId}/uploads',
  body: avatarUploadRequestSchema,
  answer: avatarUploadTicketSchema,
});

export const deleteAvatarRequest = defineEndpoint({
  operation: 'deleteAvatar',
  method: 'DELETE',
  path: '/v1/avatars',
  query: avatarDeleteQuerySchema,
});
