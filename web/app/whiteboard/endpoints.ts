// The whiteboard endpoints of the main API.
import { defineEndpoint } from '../api/endpoints';
import {
  createWhiteboardBodySchema,
  thumbnailUploadBodySchema,
  createWhiteboardFolderBodySchema,
  updateWhiteboardBodySchema,
  updateWhiteboardFolderBodySchema,
  whiteboardBreadcrumbSchema,
  whiteboardFolderListQuerySchema,
  whiteboardFolderListSchema,
  whiteboardFolderSchema,
  whiteboardListQuerySchema,
  whiteboardPageSchema,
  whiteboardSchema,
} from './contracts';

export const WHITEBOARD_FOLDERS_KEY = ['/v1/whiteboard-folders'] as const;
export const WHITEBOARDS_KEY = ['/v1/whiteboards'] as const;

export const listWhiteboards = defineEndpoint({ operation: 'listWhiteboards', method: 'GET', path: '/v1/whiteboards', query: whiteboardListQuerySchema, answer: whiteboardPageSchema });
export const createWhiteboard = defineEndpoint({ operation: 'createWhiteboard', method: 'POST', path: '/v1/whiteboards', body: createWhiteboardBodySchema, answer: whiteboardSchema });
export const getWhiteboard = defineEndpoint({ operation: 'getWhiteboard', method: 'GET', path: '/v1/whiteboards/{boardId}', answer: whiteboardSchema });
export const updateWhiteboard = defineEndpoint({ operation: 'updateWhiteboard', method: 'PATCH', path: '/v1/whiteboards/{boardId}', body: updateWhiteboardBodySchema, answer: whiteboardSchema });
export const deleteWhiteboard = defineEndpoint({ operation: 'deleteWhiteboard', method: 'DELETE', path: '/v1/whiteboards/{boardId}' });
export const uploadWhiteboardThumbnail = defineEndpoint({
  operation: 'uploadWhiteboardThumbnail',
  method: 'PUT',
  path: '/v1/whiteboards/{boardId}/thumbnail',
  body: thumbnailUploadBodySchema,
  bodyEncoding: 'form',
  answer: whiteboardSchema,
});
export const listWhiteboardFolders = defineEndpoint({
  operation: 'listWhiteboardFolders',
  method: 'GET',
  path: '/v1/whiteboard-folders',
  query: whiteboardFolderListQuerySchema,
  answer: whiteboardFolderListSchema,
});
export const createWhiteboardFolder = defineEndpoint({
  operation: 'createWhiteboardFolder',
  method: 'POST',
  path: '/v1/whiteboard-folders',
  body: createWhiteboardFolderBodySchema,
  answer: whiteboardFolderSchema,
});
export const updateWhiteboardFolder = defineEndpoint({
  operation: 'updateWhiteboardFolder',
  method: 'PATCH',
  path: '/v1/whiteboard-folders/{folderId}',
  body: updateWhiteboardFolderBodySchema,
  answer: whiteboardFolderSchema,
});
export const deleteWhiteboardFolder = defineEndpoint({ operation: 'deleteWhiteboardFolder', method: 'DELETE', path: '/v1/whiteboard-folders/{folderId}' });
export const getWhiteboardBreadcrumb = defineEndpoint({
  operation: 'getWhiteboardBreadcrumb',
  method: 'GET',
  path: '/v1/whiteboard-folders/{folderId}/breadcrumb',
  answer: whiteboardBreadcrumbSchema,
});
