// The chat service's endpoints.
import { defineEndpoint } from '../api/endpoints';
import {
  addMemberBodySchema,
  avatarAnswerSchema,
  chatConversationSchema,
  chatSettingsSchema,
  conversationListQuerySchema,
  conversationMembershipSchema,
  conversationPageSchema,
  createConversationBodySchema,
  editMessageBodySchema,
  forwardAnswerSchema,
  forwardMessagesBodySchema,
  memberListQuerySchema,
  memberPageSchema,
  membershipStateBodySchema,
  messageListQuerySchema,
  messagePageSchema,
  pinPageSchema,
  reactionBodySchema,
  removeReactionQuerySchema,
  searchQuerySchema,
  sendMessageBodySchema,
  updateConversationBodySchema,
  chatMessageSchema,
  chatAttachmentRecordSchema,
} from '../contracts/chat';
import { z } from 'zod';

export const listChatConversations = defineEndpoint({
  operation: 'listChatConversations',
  method: 'GET',
  path: '/v1/chat/conversations',
  query: conversationListQuerySchema,
  answer: conversationPageSchema,
  keyIncludesQuery: false,
});

export const createChatConversation = defineEndpoint({
  operation: 'createChatConversation',
  method: 'POST',
  path: '/v1/chat/conversations',
  body: createConversationBodySchema,
  answer: chatConversationSchema,
});

export const openSavedChatConversation = defineEndpoint({
  operation: 'openSavedChatConversation',
  method: 'POST',
  path: '/v1/chat/me/saved-conversation',
  answer: chatConversationSchema,
});

export const updateChatConversation = defineEndpoint({
  operation: 'updateChatConversation',
  method: 'PATCH',
  path: '/v1/chat/conversations/{conversationId}',
  body: updateConversationBodySchema,
  answer: chatConversationSchema,
});

export const deleteChatConversation = defineEndpoint({
  operation: 'deleteChatConversation',
  method: 'DELETE',
  path: '/v1/chat/conversations/{conversationId}',
});

export const leaveChatConversation = defineEndpoint({
  operation: 'leaveChatConversation',
  method: 'DELETE',
  path: '/v1/chat/conversations/{conversationId}/membership',
});

export const setChatConversationAvatar = defineEndpoint({
  operation: 'setChatConversationAvatar',
  method: 'PUT',
  path: '/v1/chat/conversations/{conversationId}/avatar',
  body: z.object({ file: z.instanceof(Blob) }),
  bodyEncoding: 'form',
  answer: avatarAnswerSchema,
});

export const removeChatConversationAvatar = defineEndpoint({
  operation: 'removeChatConversationAvatar',
  method: 'DELETE',
  path: '/v1/chat/conversations/{conversationId}/avatar',
});

export const listChatConversationMembers = defineEndpoint({
  operation: 'listChatConversationMembers',
  method: 'GET',
  path: '/v1/chat/conversations/{conversationId}/members',
  query: memberListQuerySchema,
  answer: memberPageSchema,
  keyIncludesQuery: false,
});

export const addChatConversationMember = defineEndpoint({
  operation: 'addChatConversationMember',
  method: 'POST',
  path: '/v1/chat/conversations/{conversationId}/members',
  body: addMemberBodySchema,
});

export const removeChatConversationMember = defineEndpoint({
  operation: 'removeChatConversationMember',
  method: 'DELETE',
  path: '/v1/chat/conversations/{conversationId}/members/{userId}',
});

export const listChatPinnedMessages = defineEndpoint({
  operation: 'listChatPinnedMessages',
  method: 'GET',
  path: '/v1/chat/conversations/{conversationId}/pins',
  query: memberListQuerySchema,
  answer: pinPageSchema,
  keyIncludesQuery: false,
});

export const pinChatMessage = defineEndpoint({
  operation: 'pinChatMessage',
  method: 'PUT',
  path: '/v1/chat/conversations/{conversationId}/pins/{messageId}',
});

export const unpinChatMessage = defineEndpoint({
  operation: 'unpinChatMessage',
  method: 'DELETE',
  path: '/v1/chat/conversations/{conversationId}/pins/{messageId}',
});

export const updateChatMembershipState = defineEndpoint({
  operation: 'updateChatMembershipState',
  method: 'PATCH',
  path: '/v1/chat/conversations/{conversationId}/state',
  body: membershipStateBodySchema,
  answer: conversationMembershipSchema,
});

export const readChatSettings = defineEndpoint({
  operation: 'readChatSettings',
  method: 'GET',
  path: '/v1/chat/me/settings',
  answer: chatSettingsSchema,
});

export const listChatMessages = defineEndpoint({
  operation: 'listChatMessages',
  method: 'GET',
  path: '/v1/chat/conversations/{conversationId}/messages',
  query: messageListQuerySchema,
  answer: messagePageSchema,
  keyIncludesQuery: false,
});

export const sendChatMessage = defineEndpoint({
  operation: 'sendChatMessage',
  method: 'POST',
  path: '/v1/chat/conversations/{conversationId}/messages',
  body: sendMessageBodySchema,
  answer: chatMessageSchema,
});

export const forwardChatMessages = defineEndpoint({
  operation: 'forwardChatMessages',
  method: 'POST',
  path: '/v1/chat/conversations/{conversationId}/forwarded-messages',
  body: forwardMessagesBodySchema,
  answer: forwardAnswerSchema,
});

export const editChatMessage = defineEndpoint({
  operation: 'editChatMessage',
  method: 'PATCH',
  path: '/v1/chat/messages/{messageId}',
  body: editMessageBodySchema,
});

export const deleteChatMessage = defineEndpoint({
  operation: 'deleteChatMessage',
  method: 'DELETE',
  path: '/v1/chat/messages/{messageId}',
});

export const setChatReaction = defineEndpoint({
  operation: 'setChatReaction',
  method: 'PUT',
  path: '/v1/chat/messages/{messageId}/reaction',
  body: reactionBodySchema,
});

export const removeChatReaction = defineEndpoint({
  operation: 'removeChatReaction',
  method: 'DELETE',
  path: '/v1/chat/messages/{messageId}/reaction',
  query: removeReactionQuerySchema,
});

export const searchChatMessages = defineEndpoint({
  operation: 'searchChatMessages',
  method: 'GET',
  path: '/v1/chat/search',
  query: searchQuerySchema,
  answer: messagePageSchema,
});

export const uploadChatAttachment = defineEndpoint({
  operation: 'uploadChatAttachment',
  method: 'POST',
  path: '/v1/chat/attachments',
  body: z.object({
    file: z.instanceof(Blob),
    category: z.string(),
    width: z.string().optional(),
    height: z.string().optional(),
    durationMs: z.string().optional(),
    waveform: z.string().optional(),
    blurhash: z.string().optional(),
    originalSizeBytes: z.string().optional(),
    compressed: z.enum(['true', 'false']).optional(),
    metadata: z.string().optional(),
    thumbnail: z.instanceof(Blob).optional(),
  }),
  bodyEncoding: 'form',
  answer: chatAttachmentRecordSchema,
});

export const deleteChatAttachment = defineEndpoint({
  operation: 'deleteChatAttachment',
  method: 'DELETE',
  path: '/v1/chat/attachments/{attachmentId}',
});
