// The drive's service requests (core API) and the transfer requests of the chat and mail services.
import { defineEndpoint } from '../api/endpoints';
import {
  attachmentTicketBodySchema,
  createFolderBodySchema,
  driveAddressAnswer,
  driveBreadcrumbAnswer,
  driveFolderSearchAnswer,
  driveListingAnswer,
  driveNodeAnswer,
  driveShareLinkAnswer,
  driveTicketBodySchema,
  driveUsageAnswer,
  folderSearchQuerySchema,
  listNodesQuerySchema,
  mailAttachmentRecordAnswer,
  receiveTicketBodySchema,
  saveTransferredFilesBodySchema,
  transferredChatAttachmentAnswer,
  transferredFilesAnswer,
  transferTicketAnswer,
  updateNodeBodySchema,
  uploadFileBodySchema,
} from './contracts';

export const readDriveUsage = defineEndpoint({ operation: 'getDriveUsage', method: 'GET', path: '/v1/drive/usage', answer: driveUsageAnswer });

export const listDriveNodes = defineEndpoint({
  operation: 'listDriveNodes',
  method: 'GET',
  path: '/v1/drive/nodes',
  query: listNodesQuerySchema,
  answer: driveListingAnswer,
});

export const readDriveBreadcrumb = defineEndpoint({
  operation: 'getDriveBreadcrumb',
  method: 'GET',
  path: '/v1/drive/nodes/{id}/breadcrumb',
  answer: driveBreadcrumbAnswer,
});

export const searchDriveFolders = defineEndpoint({
  operation: 'searchDriveFolders',
  method: 'GET',
  path: '/v1/drive/folders/search',
  query: folderSearchQuerySchema,
  answer: driveFolderSearchAnswer,
});

export const createDriveFolder = defineEndpoint({
  operation: 'createDriveFolder',
  method: 'POST',
  path: '/v1/drive/folders',
  body: createFolderBodySchema,
  answer: driveNodeAnswer,
});

export const uploadDriveFile = defineEndpoint({
  operation: 'uploadDriveFile',
  method: 'POST',
  path: '/v1/drive/files',
  body: uploadFileBodySchema,
  bodyEncoding: 'form',
  answer: driveNodeAnswer,
});

export const updateDriveNode = defineEndpoint({
  operation: 'updateDriveNode',
  method: 'PATCH',
  path: '/v1/drive/nodes/{id}',
  body: updateNodeBodySchema,
  answer: driveNodeAnswer,
});

export const deleteDriveNode = defineEndpoint({ operation: 'deleteDriveNode', method: 'DELETE', path: '/v1/drive/nodes/{id}' });

export const readDriveNodeAddress = defineEndpoint({
  operation: 'getDriveNodeUrl',
  method: 'GET',
  path: '/v1/drive/nodes/{id}/url',
  answer: driveAddressAnswer,
});

export const createDriveShareLink = defineEndpoint({
  operation: 'createDriveShareLink',
  method: 'POST',
  path: '/v1/drive/nodes/{id}/share-links',
  answer: driveShareLinkAnswer,
});

export const createDriveTransferTicket = defineEndpoint({
  operation: 'createDriveTransferTicket',
  method: 'POST',
  path: '/v1/drive/nodes/{id}/transfer-tickets',
  body: driveTicketBodySchema,
  answer: transferTicketAnswer,
});

export const saveTransferredDriveFiles = defineEndpoint({
  operation: 'saveTransferredDriveFiles',
  method: 'POST',
  path: '/v1/drive/transferred-files',
  body: saveTransferredFilesBodySchema,
  answer: transferredFilesAnswer,
});

export const createChatAttachmentTransferTicket = defineEndpoint({
  operation: 'createChatAttachmentTransferTicket',
  method: 'POST',
  path: '/v1/chat/attachments/{id}/transfer-tickets',
  body: attachmentTicketBodySchema,
  answer: transferTicketAnswer,
});

export const createMailAttachmentTransferTicket = defineEndpoint({
  operation: 'createMailAttachmentTransferTicket',
  method: 'POST',
  path: '/v1/mail/attachments/{id}/transfer-tickets',
  body: attachmentTicketBodySchema,
  answer: transferTicketAnswer,
});

export const receiveChatTransfer = defineEndpoint({
  operation: 'createTransferredChatAttachment',
  method: 'POST',
  path: '/v1/chat/transferred-attachments',
  body: receiveTicketBodySchema,
  answer: transferredChatAttachmentAnswer,
});

export const receiveMailTransfer = defineEndpoint({
  operation: 'createTransferredMailAttachment',
  method: 'POST',
  path: '/v1/mail/transferred-attachments',
  body: receiveTicketBodySchema,
  answer: mailAttachmentRecordAnswer,
});

export const deleteChatAttachment = defineEndpoint({ operation: 'deleteChatAttachment', method: 'DELETE', path: '/v1/chat/attachments/{id}' });
